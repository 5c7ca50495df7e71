// SPDX-License-Identifier: MIT
#include "system/folders.h"

#include <fcntl.h>

#include "xbmhost/system/descriptor.h"

namespace {

#ifdef O_SEARCH
// Opens folders with one shared set of flags, where O_DIRECTORY makes the open fail for anything
// else.
constexpr int kFolderFlags = O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

} // namespace

int openFolder(const char *path)
{
    return openRetrying(path, kFolderFlags);
}

int openFolderAt(int parentFd, const char *name)
{
    // O_NOFOLLOW is added only here: openFolder follows a link at the end of its path.
    return openat(parentFd, name, kFolderFlags | O_NOFOLLOW);
}
