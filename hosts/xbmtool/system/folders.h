// SPDX-License-Identifier: MIT
// Folders opened as a base for the *at calls and fchdir, which need no right
// to list them: where the system can, the descriptor asks for none (Linux's
// O_PATH, POSIX's O_SEARCH), else it is opened for reading, which a folder
// that may not be listed refuses. One file per kind of system:
// posix/linux_folders.cpp, and posix/folders.cpp for POSIX calls alone;
// win32/folders.cpp holds a folder's handle as a C runtime descriptor.
#ifndef XBMTOOL_FOLDERS_H
#define XBMTOOL_FOLDERS_H

#include <string>

// The folder at path, again while a signal interrupts the open; -1 with
// errno set on failure (ENOTDIR for anything but a folder). Close-on-exec.
int openFolder(const char *path);

// The folder name inside the folder open as parentFd, not through a
// symbolic link; -1 with errno set on failure.
int openFolderAt(int parentFd, const char *name);

// The folder at path opened for reading, as the spooled input's base; -1
// with errno set on failure. Close-on-exec. On either kind of POSIX system
// in posix/scratch_folder.cpp, with the next.
int openReadableFolder(const char *path);

// The folder for temporary files: $TMPDIR, else /tmp; on Windows the user's
// temporary folder, without a separator at its end.
std::string scratchFolderPath();

#endif
