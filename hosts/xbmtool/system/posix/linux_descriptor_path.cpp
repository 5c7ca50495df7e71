// SPDX-License-Identifier: MIT
#include "system/descriptor_path.h"

#include <sys/stat.h>

// Names an open descriptor by its /proc/self/fd entry, given out only if stat through it reaches
// the same device and inode; otherwise path is unchanged.
bool pathOfDescriptor(int fd, std::string &path)
{
    struct stat byPath {};
    struct stat byDescriptor {};
    const std::string candidate = "/proc/self/fd/" + std::to_string(fd);
    if (stat(candidate.c_str(), &byPath) != 0 || fstat(fd, &byDescriptor) != 0 ||
        byPath.st_dev != byDescriptor.st_dev || byPath.st_ino != byDescriptor.st_ino)
        return false;
    path = candidate;
    return true;
}
