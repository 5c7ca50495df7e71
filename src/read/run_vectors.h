// SPDX-License-Identifier: MIT
// Which vectors the row reader reads long runs of usual values with: the
// 16-byte SSE2 looks it has always used (none where SSE2 is not built in),
// or 32-byte AVX2 blocks where the processor has AVX2. Every way reads the
// same rows and leaves the file at the same place; the reader picks the
// widest on each call, and tests name one.
#ifndef XBM_RUN_VECTORS_H
#define XBM_RUN_VECTORS_H

#include <stdint.h>

#include "common/xbm_header.h"

enum class XbmRunVectors : uint8_t { narrow, wide };

// wide when the processor has AVX2 (and the module was built for x86),
// narrow otherwise.
XbmRunVectors xbmWidestRunVectors();

// xbmReadRow (read/xbm_read.h) with the vectors named; wide on a processor
// without AVX2 reads narrow.
int32_t xbmReadRowWith(int32_t handle, const XbmHeader *header, uint8_t *row, int32_t rowBytes,
                       uint8_t elementType, XbmRunVectors vectors);

#endif
