// SPDX-License-Identifier: MIT
// The few calls on the system's files that the file services are built on,
// one implementation per system: posix_files.cpp (descriptors) and
// win32_files.cpp (a table of HANDLEs). Internal to the kernel library.
//
// A handle is the number the services give hosts: non-negative, small, and
// free to be handed out again once closed. Sizes are at most INT32_MAX and
// offsets non-negative. Where the system can interrupt a call (a signal on
// POSIX), these retry it, so a failure is a failure of the file.
//
// Errors are errno values (EBADF, ENOSPC, EIO...): on POSIX the system's
// own, on Windows mapped from GetLastError by win32_files.cpp.
#ifndef KERNEL_SYSTEM_FILES_H
#define KERNEL_SYSTEM_FILES_H

#include <stddef.h>
#include <stdint.h>

namespace kernel {

// Opens the file at path (UTF-8) for reading, or for reading and writing,
// created when missing and emptied when present. Returns the handle, or -1.
// The handle is not inherited by programs the host starts.
int32_t systemOpen(const char *path, bool forWriting);

// Closes the handle. Returns 0, or the error the close reported when that
// can mean that bytes written through the handle were lost.
int systemClose(int32_t handle);

// Reads up to size bytes from the handle's own position, moving it; or at
// offset at, without using it. Returns the bytes read (0 at end of file) or
// -1 on failure.
int64_t systemRead(int32_t handle, void *buffer, size_t size);
int64_t systemReadAt(int32_t handle, void *buffer, size_t size, int64_t at);

// Writes up to size bytes at the handle's own position, moving it; or at
// offset at, without using it. Returns the bytes written, which may be
// fewer, or -1 with *error set.
int64_t systemWrite(int32_t handle, const void *bytes, size_t size, int *error);
int64_t systemWriteAt(int32_t handle, const void *bytes, size_t size, int64_t at, int *error);

// The handle's own position, or -1 when it has none: not open, or not a
// file that can seek (a pipe, a terminal).
int64_t systemPosition(int32_t handle);
// Moves the handle's own position to at; false on failure.
bool systemSetPosition(int32_t handle, int64_t at);

} // namespace kernel

#endif
