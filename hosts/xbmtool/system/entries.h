// SPDX-License-Identifier: MIT
// Entries made and removed inside a folder given by a descriptor
// (system/folders.h), never through a symbolic link, so that the folder
// stays the one first opened whatever happens to its path. One file per
// kind of system: posix/entries.cpp (the *at calls and fchdir) and
// win32/entries.cpp (the folder's own path, from its handle).
#ifndef XBMTOOL_ENTRIES_H
#define XBMTOOL_ENTRIES_H

// A new file name in the folder, open for reading and writing, readable and
// writable by its owner alone, not inherited; -1 with errno set on failure
// (EEXIST when the name is taken). Others may open and remove it meanwhile,
// as the module and the interrupt handler do.
int createFileAt(int folderFd, const char *name);

// A new folder name in the folder, for its owner alone; false with errno
// set on failure (EEXIST when the name is taken).
bool createFolderAt(int folderFd, const char *name);

// The file name in the folder, open for reading, not inherited and, on
// POSIX, not through a symbolic link; -1 with errno set on failure.
int openFileAt(int folderFd, const char *name);

// Removes the entry name, a file or an empty folder; false with errno set
// on failure. An open file stays usable through its descriptor.
bool removeAt(int folderFd, const char *name, bool isFolder);

// Makes the folder the working folder; false with errno set on failure.
bool enterFolder(int folderFd);

#endif
