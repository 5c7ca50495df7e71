// SPDX-License-Identifier: MIT
// Scratch folders on WASI, whose C++ library has neither std::filesystem
// nor exceptions: the folder is made and emptied with the C library's
// calls, and a folder that cannot be made ends the test program with the
// reason. WASI has no device nodes, and its C library no mkdtemp.
#include <dirent.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scratch_folder.h"

namespace {

void removeTree(const std::string &path)
{
    for (const std::string &name : folderEntries(path)) {
        const std::string entry = path + "/" + name;
        struct stat facts;
        if (lstat(entry.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode))
            removeTree(entry);
        else
            unlink(entry.c_str());
    }
    rmdir(path.c_str());
}

} // namespace

ScratchFolder::ScratchFolder()
{
    std::string whyNot;
    path_ = makeScratchFolder(whyNot);
    if (path_.empty()) {
        std::fprintf(stderr, "cannot make a scratch folder: %s\n", whyNot.c_str());
        std::abort();
    }
}

ScratchFolder::~ScratchFolder()
{
    removeTree(path_);
}

std::vector<std::string> ScratchFolder::entries() const
{
    return folderEntries(path_);
}

std::vector<std::string> folderEntries(const std::string &path)
{
    std::vector<std::string> names;
    DIR *folder = opendir(path.c_str());
    if (folder == nullptr)
        return names;
    while (const dirent *entry = readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    closedir(folder);
    std::sort(names.begin(), names.end());
    return names;
}

std::string makeScratchFolder(std::string &whyNot)
{
    const char *base = std::getenv("TMPDIR");
    const std::string stem = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/xbm-test-";
    // mkdtemp's way: a random name, made only if it is new.
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (getentropy(random, sizeof random) != 0)
            break;
        std::string path = stem;
        for (const unsigned char byte : random)
            path += "abcdefghijklmnopqrstuvwxyz0123456789"[byte % 36];
        if (mkdir(path.c_str(), 0700) == 0)
            return path;
        if (errno != EEXIST)
            break;
    }
    whyNot = std::strerror(errno);
    return std::string();
}

bool makeFullDevice(const std::string &, std::string &whyNot)
{
    whyNot = "WASI has no device nodes";
    return false;
}
