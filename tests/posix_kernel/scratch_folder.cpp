// SPDX-License-Identifier: MIT
#include "scratch_folder.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <vector>

namespace kerneltest {

ScratchFolder::ScratchFolder()
{
    const char *dir = getenv("TMPDIR");
    // An empty TMPDIR counts as unset. The pattern is a writable string because mkdtemp replaces
    // its six X's in place with the name it made.
    std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/xbm_kernel_XXXXXX";
    // On failure path_ stays empty, which is how callers and the destructor learn that there is no
    // folder.
    if (mkdtemp(&pattern[0]) != nullptr)
        path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    if (path_.empty())
        return;
    // Only this folder's own entries, one level deep: the tests make no
    // sub-folders.
    std::vector<std::string> names;
    if (DIR *folder = opendir(path_.c_str())) {
        while (const dirent *entry = readdir(folder)) {
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        }
        closedir(folder);
    }
    // The names were gathered first so that no entry is removed while readdir is still walking the
    // folder.
    for (const std::string &name : names)
        unlink(file(name).c_str());
    // rmdir takes only an empty folder, so it has to come after the unlinks.
    rmdir(path_.c_str());
}

std::string fileBytes(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<unreadable>";
    std::string bytes;
    char chunk[4096];
    ssize_t got;
    while ((got = read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, static_cast<size_t>(got));
    close(fd);
    return bytes;
}

bool makeFullDevice(const std::string &path, std::string &whyNot)
{
    if (mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
        whyNot = std::string("cannot make a device node here: ") + strerror(errno);
        return false;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        whyNot = std::string("cannot open a device node here: ") + strerror(errno);
        return false;
    }
    // Making and opening the node does not prove what it is, so one byte is written to find out.
    // errno is read here, before close can change it.
    const bool full = write(fd, "x", 1) < 0 && errno == ENOSPC;
    close(fd);
    if (!full)
        whyNot = "the node with numbers 1, 7 is not a full device";
    return full;
}

} // namespace kerneltest
