// SPDX-License-Identifier: MIT
// The header record shared by the readers and the writers, and the row
// length rule that both sides use.
#ifndef XBM_HEADER_H
#define XBM_HEADER_H

#include <stdint.h>

struct XbmHeader {
    char *name;          // NUL-terminated image name; the header reader owns it
                         // only while it runs and leaves it null
    int32_t width;       // pixels
    int32_t height;      // pixels
    uint8_t elementType; // 1: 8-bit values, 0: 16-bit values
    int32_t dataOffset;  // file offset just past the pixel array's opening brace
    int32_t invert;      // non-zero: the writer complements every value
};

// (width + 7) / 8 in signed 32-bit division, computed without overflow:
// 268435456 for width 2147483647, 0 for widths -14 to 0 (the division
// truncates), negative below -14.
int32_t xbmRowBytes(int32_t width);

// (width + 7) / 8 with the width taken as unsigned, without wrapping:
// the number of bytes a writer needs for a row.
uint32_t xbmRowBytesUnsigned(int32_t width);

#endif
