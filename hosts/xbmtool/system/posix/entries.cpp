// SPDX-License-Identifier: MIT
#include "system/entries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Creates, opens and removes entries by name relative to an open folder's descriptor, so renaming
// that folder or changing the working one does not redirect them.
int createFileAt(int folderFd, const char *name)
{
    // O_EXCL refuses a name already taken, even by a dangling link.
    return openat(folderFd, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

bool createFolderAt(int folderFd, const char *name)
{
    return mkdirat(folderFd, name, 0700) == 0;
}

int openFileAt(int folderFd, const char *name)
{
    return openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

bool removeAt(int folderFd, const char *name, bool isFolder)
{
    return unlinkat(folderFd, name, isFolder ? AT_REMOVEDIR : 0) == 0;
}

bool enterFolder(int folderFd)
{
    return fchdir(folderFd) == 0;
}
