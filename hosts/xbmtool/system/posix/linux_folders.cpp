// SPDX-License-Identifier: MIT
#include "system/folders.h"

#include <fcntl.h>

#include "xbmhost/system/descriptor.h"

namespace {

// Opens folders as O_PATH descriptors, which can serve as a base but cannot be read or listed.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

} // namespace

int openFolder(const char *path)
{
    return openRetrying(path, kFolderFlags);
}

int openFolderAt(int parentFd, const char *name)
{
    // O_PATH with O_NOFOLLOW alone would open a link itself; O_DIRECTORY makes that fail.
    return openat(parentFd, name, kFolderFlags | O_NOFOLLOW);
}
