/* SPDX-License-Identifier: MIT */
/* What the host kernel offers a host beyond the eight services: write
 * buffering that the host asks for, and a way to learn of every write that
 * failed where the module could not see it. The module never calls these.
 * C-clean.
 *
 * Unbuffered is the default: until a thread asks, each hostWrite on a
 * handle it opens has reached the file when it returns. */
#ifndef HOST_WRITE_BUFFERING_H
#define HOST_WRITE_BUFFERING_H

#include <stdint.h>

#include "host/host_kernel.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Handles that the calling thread opens for writing from now on buffer up
 * to bufferSize bytes of writes; 0 turns buffering off again for handles
 * opened afterwards. Handles already open keep what they had. A handle
 * whose buffer cannot be allocated writes unbuffered.
 *
 * A buffered handle flushes when its buffer is full, before any hostSeek or
 * hostRead on it, and in hostClose; bytes that would fill an empty buffer
 * go to the file at once. A flush that fails inside hostWrite makes that
 * call return a short count (the bytes of it that reached the file), and
 * one that fails inside hostSeek or hostRead makes that call fail. Bytes
 * that could not be sent are dropped, not retried. Every failed flush,
 * hostClose's included, is also kept for hostTakeWriteFailure. */
HOST_KERNEL_API void hostBufferWrites(uint32_t bufferSize);

/* The first write failure on the calling thread since the last call, which
 * it clears: returns 1 and stores the failing call's errno in *error (when
 * error is not null), or returns 0 and stores 0 when every write since
 * reached its file.
 *
 * On Windows too *error is an errno value (strerror names it), mapped from
 * the failing call's GetLastError: ENOSPC for ERROR_DISK_FULL and
 * ERROR_HANDLE_DISK_FULL, EBADF for a handle not open for writing
 * (ERROR_ACCESS_DENIED from WriteFile) or not open at all, EACCES for
 * ERROR_SHARING_VIOLATION and ERROR_LOCK_VIOLATION, ENOMEM, EROFS
 * (ERROR_WRITE_PROTECT), EFBIG (ERROR_FILE_TOO_LARGE), EINVAL, and EIO for
 * any other code.
 *
 * Failures of unbuffered writes are kept too, as is a failed close() of a
 * handle that was written to (some file systems report lost writes only
 * there), so that one call after a save covers it whether or not it was
 * buffered. */
HOST_KERNEL_API int32_t hostTakeWriteFailure(int32_t *error);

#ifdef __cplusplus
}
#endif

#endif
