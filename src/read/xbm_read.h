// SPDX-License-Identifier: MIT
// Reading XBM text through the host's file services: lines, the header and
// pixel rows. Every function returns a status from common/xbm_status.h.
#ifndef XBM_READ_H
#define XBM_READ_H

#include <stdint.h>

#include "common/xbm_header.h"

// The buffer size both readers pass to xbmReadLine: lines of at most 255
// characters.
constexpr int32_t XBM_LINE_BUFFER_SIZE = 256;

// Reads the next line from the handle's current position into buffer (size
// bytes, at least 2) as NUL-terminated printable ASCII. Tabs, and line ends
// ahead of any text, become spaces; the line end after the text becomes the
// NUL. A line of size - 1 bytes without a line end is cut just after its last
// comma. Byte k of the buffer is the file's byte at *lineStart + k, and the
// file is left at the first byte not consumed.
// FLT_ERR_READ: the read failed. FLT_ERR_BAD_CONTENT: end of file, a byte
// outside printable ASCII within the line, or a full chunk with neither a
// line end nor a comma. FLT_ERR_SEEK: the position could not be taken or set.
int32_t xbmReadLine(int32_t handle, char *buffer, int32_t size, int32_t *lineStart);

// Where a line begins in the file, and its length: the index of its NUL.
struct XbmLineSpan {
    int32_t start;
    int32_t length;
};

// xbmReadLine that also gives the line's length, so that a caller need not
// search for its end. After a failure span->length may hold anything.
int32_t xbmReadLineSpan(int32_t handle, char *buffer, int32_t size, XbmLineSpan *span);

// Parses a C integer literal (optional blanks and sign; 0x hex, 0 octal or
// decimal) in 32 bits, saturating at INT32_MIN and INT32_MAX. Without any
// digit the result is 0 and *end is text. end may be null.
int32_t xbmParseInteger(const char *text, const char **end);

// Scans from the start of the file until the pixel array opens and fills
// width, height, elementType and dataOffset; name is left null. The file
// position is restored on return, except after a failed seek to offset 0.
// FLT_ERR_SEEK, the line reader's statuses, FLT_ERR_TEXT_MEMORY when the
// image name cannot be held, FLT_ERR_NOT_THIS_FORMAT for an array that is
// neither short nor char or a zero width or height.
int32_t xbmReadHeader(int32_t handle, XbmHeader *header);

// Reads one row of values from the current position into row (rowBytes
// bytes, which must equal xbmRowBytes(header->width)), most significant bit
// first. elementType 0: 16-bit values, otherwise 8-bit. Where a value is
// looked for, a "/* */" closed on its line is passed over and "//" ends the
// line; other text that is not a number is skipped with its comma. Leaves
// the file just past the comma after the row's last value, or after that
// value's line.
// FLT_ERR_BAD_BUFFER for a wrong rowBytes, else the line reader's statuses.
int32_t xbmReadRow(int32_t handle, const XbmHeader *header, uint8_t *row, int32_t rowBytes,
                   uint8_t elementType);

#endif
