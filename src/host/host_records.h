/* SPDX-License-Identifier: MIT */
/* The host's request records and callbacks, as the module reads and fills
 * them. Offsets in the comments are those of the toolkit's 32-bit ABI; on a
 * 64-bit build pointer fields and opaque host values are pointer-sized and
 * the offsets after them move accordingly. Fields the module does not use
 * are the host's. C-clean. */
#ifndef HOST_RECORDS_H
#define HOST_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#include "host/host_kernel.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The value fltInfo stores as the format code. */
#define FLT_FORMAT_XBM 110

/* Row flags passed to RowCallback. */
#define FLT_ROW_FLAGS_ALWAYS 3
#define FLT_ROW_FLAG_FIRST 4
#define FLT_ROW_FLAG_LAST 8

/* Orientations for which a bitmap's rows run along its width. */
#define FLT_ORIENTATION_IS_TRANSPOSED(o) ((o) == 4 || (o) == 5 || (o) == 7 || (o) == 8)

typedef struct FileInfo {
    int32_t formatCode;       /* 0: 110 */
    int32_t hostField4[4];
    int32_t width;            /* 20 */
    int32_t height;           /* 24 */
    int32_t bitsPerPixel;     /* 28 */
    int32_t hostField32;
    uint32_t uncompressedSize; /* 36: rows padded to 4 bytes, times height */
    int32_t hostField40[5];
    int32_t hostField60;      /* 60: set to 0 */
    int32_t hostField64;      /* 64: set to 0 */
} FileInfo;

typedef struct InfoRequest {
    int32_t hostField0;
    int32_t fileHandle;   /* 4: open handle, positioned anywhere; never closed by the module */
    FileInfo *fileInfo;   /* 8 */
} InfoRequest;

typedef struct BitmapDescriptor {
    int32_t hostField0[2];
    int32_t width;        /* 8: signed */
    int32_t height;       /* 12: signed */
    int32_t hostField16[5];
    int32_t hostField36;  /* 36: set to 2 by fltLoad */
    HostPalette palette;  /* 40 */
    int32_t orientation;  /* 44 */
    int32_t hostField48;  /* 48: set to 2 by fltLoad */
} BitmapDescriptor;

/* Receives one row, 1 bit per pixel, most significant bit first; the buffer
 * is reused for the next row. flags: FLT_ROW_FLAGS_ALWAYS, plus
 * FLT_ROW_FLAG_FIRST for row 0 and FLT_ROW_FLAG_LAST for the last row.
 * Any return value but FLT_SUCCESS ends the load with that value. */
typedef int32_t (*RowCallback)(uintptr_t userData, BitmapDescriptor *descriptor, const uint8_t *row,
                               int32_t flags, int32_t rowIndex, int32_t one, uintptr_t hostValue);

typedef struct LoadRequest {
    const char *path;             /* 0 */
    BitmapDescriptor *descriptor; /* 4 */
    RowCallback rowCallback;      /* 8 */
    uintptr_t hostValue;          /* 12: the callback's seventh argument */
    uint8_t hostArea16[72];
    uintptr_t userData;           /* 88: the callback's first argument */
} LoadRequest;

/* Makes a 1-bit copy of source: sets *prepared, *rowBuffer and *colours
 * (a colour block of which the module reads byte 10). */
typedef int32_t (*PrepareCallback)(BitmapDescriptor *source, BitmapDescriptor **prepared,
                                   int32_t bitsPerPixel, uintptr_t *hostField16, uint8_t **rowBuffer,
                                   int32_t one, uintptr_t hostField20, uintptr_t hostField24,
                                   uint8_t **colours);
/* Fills rowBuffer with row rowIndex of the prepared copy. */
typedef int32_t (*GetRowCallback)(BitmapDescriptor *source, BitmapDescriptor *prepared,
                                  uint8_t *rowBuffer, int32_t rowIndex, int32_t one,
                                  uintptr_t hostField16, uintptr_t hostField20, uintptr_t hostField24,
                                  uint8_t *colours);
/* Releases what PrepareCallback made; its result is ignored. */
typedef int32_t (*FinishCallback)(BitmapDescriptor *source, BitmapDescriptor **prepared,
                                  uintptr_t *hostField16, uint8_t **rowBuffer, uint8_t **colours);

#pragma pack(push, 1)
typedef struct SaveRequest {
    const char *path;             /* 0 */
    BitmapDescriptor *source;     /* 4 */
    int32_t bitsPerPixel;         /* 8: must be 1 */
    int32_t hostField12;
    uintptr_t hostField16;        /* 16 */
    uintptr_t hostField20;        /* 20 */
    uintptr_t hostField24;        /* 24 */
    uint8_t hostArea28[1395];
    PrepareCallback prepare;      /* 1423 */
    FinishCallback finish;        /* 1427 */
    GetRowCallback getRow;        /* 1431 */
} SaveRequest;
#pragma pack(pop)

#if UINTPTR_MAX == 0xFFFFFFFFu
#if defined(__cplusplus)
#define HOST_RECORDS_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define HOST_RECORDS_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
HOST_RECORDS_ASSERT(offsetof(InfoRequest, fileHandle) == 4, "InfoRequest.fileHandle");
HOST_RECORDS_ASSERT(offsetof(InfoRequest, fileInfo) == 8, "InfoRequest.fileInfo");
HOST_RECORDS_ASSERT(offsetof(FileInfo, formatCode) == 0, "FileInfo.formatCode");
HOST_RECORDS_ASSERT(offsetof(FileInfo, width) == 20, "FileInfo.width");
HOST_RECORDS_ASSERT(offsetof(FileInfo, height) == 24, "FileInfo.height");
HOST_RECORDS_ASSERT(offsetof(FileInfo, bitsPerPixel) == 28, "FileInfo.bitsPerPixel");
HOST_RECORDS_ASSERT(offsetof(FileInfo, uncompressedSize) == 36, "FileInfo.uncompressedSize");
HOST_RECORDS_ASSERT(offsetof(FileInfo, hostField60) == 60, "FileInfo.hostField60");
HOST_RECORDS_ASSERT(offsetof(FileInfo, hostField64) == 64, "FileInfo.hostField64");
HOST_RECORDS_ASSERT(offsetof(LoadRequest, path) == 0, "LoadRequest.path");
HOST_RECORDS_ASSERT(offsetof(LoadRequest, descriptor) == 4, "LoadRequest.descriptor");
HOST_RECORDS_ASSERT(offsetof(LoadRequest, rowCallback) == 8, "LoadRequest.rowCallback");
HOST_RECORDS_ASSERT(offsetof(LoadRequest, hostValue) == 12, "LoadRequest.hostValue");
HOST_RECORDS_ASSERT(offsetof(LoadRequest, userData) == 88, "LoadRequest.userData");
HOST_RECORDS_ASSERT(offsetof(BitmapDescriptor, width) == 8, "BitmapDescriptor.width");
HOST_RECORDS_ASSERT(offsetof(BitmapDescriptor, height) == 12, "BitmapDescriptor.height");
HOST_RECORDS_ASSERT(offsetof(BitmapDescriptor, hostField36) == 36, "BitmapDescriptor.hostField36");
HOST_RECORDS_ASSERT(offsetof(BitmapDescriptor, palette) == 40, "BitmapDescriptor.palette");
HOST_RECORDS_ASSERT(offsetof(BitmapDescriptor, orientation) == 44, "BitmapDescriptor.orientation");
HOST_RECORDS_ASSERT(offsetof(BitmapDescriptor, hostField48) == 48, "BitmapDescriptor.hostField48");
HOST_RECORDS_ASSERT(offsetof(SaveRequest, path) == 0, "SaveRequest.path");
HOST_RECORDS_ASSERT(offsetof(SaveRequest, source) == 4, "SaveRequest.source");
HOST_RECORDS_ASSERT(offsetof(SaveRequest, bitsPerPixel) == 8, "SaveRequest.bitsPerPixel");
HOST_RECORDS_ASSERT(offsetof(SaveRequest, hostField16) == 16, "SaveRequest.hostField16");
HOST_RECORDS_ASSERT(offsetof(SaveRequest, hostField20) == 20, "SaveRequest.hostField20");
HOST_RECORDS_ASSERT(offsetof(SaveRequest, hostField24) == 24, "SaveRequest.hostField24");
HOST_RECORDS_ASSERT(offsetof(SaveRequest, prepare) == 1423, "SaveRequest.prepare");
HOST_RECORDS_ASSERT(offsetof(SaveRequest, finish) == 1427, "SaveRequest.finish");
HOST_RECORDS_ASSERT(offsetof(SaveRequest, getRow) == 1431, "SaveRequest.getRow");
#undef HOST_RECORDS_ASSERT
#endif

#ifdef __cplusplus
}
#endif

#endif
