// SPDX-License-Identifier: MIT
// The middle of xbmReadLine, for readers that make its kernel calls
// themselves: what a chunk just read holds as a line. Internal to the
// reading layer.
#ifndef XBM_LINE_SCAN_H
#define XBM_LINE_SCAN_H

#include <stdint.h>

#include "read/xbm_read.h"

// buffer holds got bytes (1 to chunk) read from the file at span->start and
// at least chunk + 1 bytes in all, its byte chunk a NUL. Turns them into
// the line exactly as xbmReadLine does: sets span->length and *consumed,
// the count of bytes the line takes from the file. FLT_ERR_BAD_CONTENT
// for a byte outside printable ASCII within the line, or a full chunk
// with neither a line end nor a comma.
int32_t xbmScanLine(char *buffer, int32_t got, int32_t chunk, XbmLineSpan *span, int32_t *consumed);

#endif
