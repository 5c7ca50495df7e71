// SPDX-License-Identifier: MIT
#include "scratch_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

ScratchFolder::ScratchFolder()
{
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/xbm-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error(std::string("cannot make a scratch folder: ") + std::strerror(errno));
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // A test may have left a folder without write or search rights.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    for (const auto &entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::entries() const
{
    return folderEntries(path_);
}

std::vector<std::string> folderEntries(const std::string &path)
{
    std::vector<std::string> names;
    std::error_code failed;
    for (const auto &entry : std::filesystem::directory_iterator(path, failed))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool makeFullDevice(const std::string &path, std::string &whyNot)
{
    if (mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
        whyNot = std::string("cannot make a device node here: ") + std::strerror(errno);
        return false;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        whyNot = std::string("cannot open a device node here: ") + std::strerror(errno);
        return false;
    }
    const bool full = write(fd, "x", 1) < 0 && errno == ENOSPC;
    close(fd);
    if (!full)
        whyNot = "the node with numbers 1, 7 is not a full device";
    return full;
}
