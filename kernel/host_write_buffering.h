/* What the POSIX host kernel offers a host beyond the eight services: write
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
 * opened afterwards. Handles already open keep what they had.
 *
 * A buffered handle flushes when its buffer is full, before any hostSeek or
 * hostRead on it, and in hostClose. A flush that fails inside hostWrite
 * makes that call return a short count; every failed flush, hostClose's
 * included, is also kept for hostTakeWriteFailure. */
HOST_KERNEL_API void hostBufferWrites(uint32_t bufferSize);

/* The first write failure on the calling thread since the last call, which
 * it clears: returns 1 and stores the failing call's errno in *error (when
 * error is not null), or returns 0 when every write since reached its
 * file. */
HOST_KERNEL_API int32_t hostTakeWriteFailure(int32_t *error);

#ifdef __cplusplus
}
#endif

#endif
