/* SPDX-License-Identifier: MIT */
/* The eight services of the host's kernel library that the module imports.
 *
 * The module reaches files, memory and palettes only through these, so a
 * host (or a test) can supply its own. C-clean. */
#ifndef HOST_KERNEL_H
#define HOST_KERNEL_H

#include <stdint.h>

#include "host/host_platform_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The only flag and mode pairs the module passes to hostOpen. */
#define HOST_OPEN_READ_FLAGS 0x8000  /* binary, read only */
#define HOST_OPEN_READ_MODE 0x100    /* readable */
#define HOST_OPEN_WRITE_FLAGS 0x8302 /* binary, truncate, create, read and write */
#define HOST_OPEN_WRITE_MODE 0x80    /* writable */

/* hostSeek origins. */
#define HOST_SEEK_SET 0
#define HOST_SEEK_CUR 1

/* Opaque to the module: stored in the bitmap descriptor, never examined. */
typedef uint32_t HostPalette;

/* A file handle >= 0, or negative on failure. */
HOST_KERNEL_API int32_t hostOpen(const char *path, int32_t flags, int32_t mode);
HOST_KERNEL_API void hostClose(int32_t handle);
/* Bytes read; 0 at end of file; -1 on failure. */
HOST_KERNEL_API int32_t hostRead(int32_t handle, void *buffer, uint32_t count);
/* The new position from the start of the file; negative on failure.
 * hostSeek(handle, 0, HOST_SEEK_CUR) asks for the current position. */
HOST_KERNEL_API int32_t hostSeek(int32_t handle, int32_t offset, int32_t origin);
/* Bytes written; fewer than count means the write failed. */
HOST_KERNEL_API int32_t hostWrite(int32_t handle, const void *buffer, uint32_t count);
/* A pointer, or null when memory is short; contents are undefined. */
HOST_KERNEL_API void *hostAlloc(uint32_t size);
HOST_KERNEL_API void hostFree(void *pointer);
/* entries: count colours of 4 bytes each. */
HOST_KERNEL_API HostPalette hostCreatePalette(const uint8_t *entries, int32_t count);

#ifdef __cplusplus
}
#endif

#endif
