// SPDX-License-Identifier: MIT
// Writing XBM text through the host's file services. Every function returns
// a status from common/xbm_status.h.
#ifndef XBM_WRITE_H
#define XBM_WRITE_H

#include <stdint.h>

#include "common/xbm_header.h"

// Text is staged in, and handed to hostWrite in, pieces of at most this size.
constexpr int32_t XBM_TEXT_BUFFER_SIZE = 1024;

// The longest name the header writer prints; longer names are cut to it, so
// that all three lines name the same image and each fits its line buffer.
constexpr int32_t XBM_HEADER_NAME_LIMIT = 222;

// Writes, from offset 0, the width and height defines and the opening of an
// "unsigned char" array, named after header->name:
//   "#define NAME_width W \n#define NAME_height H \nstatic unsigned char NAME_bits[] = { "
// FLT_ERR_TEXT_MEMORY, FLT_ERR_SEEK, FLT_ERR_WRITE (short write).
int32_t xbmWriteHeader(int32_t handle, const XbmHeader *header);

// Appends one row (most significant bit first; at least
// xbmRowBytesUnsigned(header->width) of its rowBytes are written) as a new line
// of " 0x%02x ," values, complemented when header->invert is set. For the last
// row "}; " and a line feed replace the final comma.
// FLT_ERR_TEXT_MEMORY, FLT_ERR_BAD_BUFFER (row too short), FLT_ERR_WRITE.
int32_t xbmWriteRow(int32_t handle, const XbmHeader *header, const uint8_t *row, int32_t rowBytes,
                    int32_t isLast);

#endif
