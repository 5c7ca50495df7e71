// SPDX-License-Identifier: MIT
// Files opened and looked at by path, the path in UTF-8 (on Windows opened
// as UTF-16). One file per kind of system: posix/files.cpp (open, stat,
// fopen as they are) and win32/files.cpp.
#ifndef XBMHOST_FILES_H
#define XBMHOST_FILES_H

#include <cstdint>
#include <cstdio>

// What a look at a file found.
struct FileLook {
    bool folder = false;
    bool regular = false;
    int64_t bytes = 0; // of a regular file
};

// The file at path, through links; false with errno set when it cannot be
// looked at.
bool lookAtPath(const char *path, FileLook &look);
// The file open as fd; false with errno set on failure.
bool lookAtDescriptor(int fd, FileLook &look);

// Whether anything exists at path.
bool pathExists(const char *path);

// The file at path, open for reading in binary, not inherited by programs
// the tool starts and never becoming its controlling terminal; -1 with
// errno set on failure. A signal that interrupts the open is retried.
int openForReading(const char *path);
// The same as a binary stream; null with errno set on failure.
FILE *openStreamForReading(const char *path);

// A duplicate of fd, numbered 3 or above and not inherited; -1 with errno
// set on failure.
int duplicateDescriptor(int fd);

// Where fd is in its file; -1 for a descriptor that has no position (a
// pipe, a terminal).
int64_t descriptorPosition(int fd);
// Moves fd to position in its file; false on failure.
bool setDescriptorPosition(int fd, int64_t position);

// A stream over fd in binary, mode "rb" or "wb", which takes fd over once
// it is made; null with errno set on failure, fd left open.
FILE *streamOfDescriptor(int fd, const char *mode);

// Around a call of the host kernel that opens a file: clearSystemError
// before, and lastSystemError after a failure, for why as an errno, or 0
// when the system gave no reason. POSIX's kernel sets errno; on Windows
// the system's own last error is read too.
void clearSystemError();
int lastSystemError();

#endif
