// SPDX-License-Identifier: MIT
#include <fcntl.h>

#include <cstdlib>

#include "system/folders.h"

// Opens a folder for reading, and picks the temporary folder from the environment.
int openReadableFolder(const char *path)
{
    return open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

std::string scratchFolderPath()
{
    const char *tmpdir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
}
