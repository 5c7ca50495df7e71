// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "scratch_folder.h"

// Makes a temporary folder, or a device node whose writes fail for lack of space, and gives the
// reason for a failure in whyNot. An empty TMPDIR counts as unset.
std::string makeScratchFolder(std::string &whyNot)
{
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/xbm-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's in the string's own buffer, so pattern then
    // holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        whyNot = std::strerror(errno);
        return std::string();
    }
    return pattern;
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
    // errno is tested before close, which could overwrite it.
    const bool full = write(fd, "x", 1) < 0 && errno == ENOSPC;
    close(fd);
    if (!full)
        whyNot = "the node with numbers 1, 7 is not a full device";
    return full;
}
