// SPDX-License-Identifier: MIT
// How the row writer stages a row's values as text: by copying each value's
// text from a table, or sixteen values at a time with SSSE3 shuffles where
// the processor has them. Both give the same bytes in the same hostWrite
// pieces; the writer picks the quicker one on each call, and tests name one.
#ifndef XBM_ROW_STAGING_H
#define XBM_ROW_STAGING_H

#include <stdint.h>

#include "common/xbm_header.h"

enum class XbmStaging : uint8_t { table, ssse3 };

// Characters in the text of one value, " 0x%02x ,".
constexpr uint32_t XBM_VALUE_TEXT_LENGTH = 7;

// The quickest staging this processor runs: ssse3 when it has SSSE3 (and
// the module was built for x86), table otherwise.
XbmStaging xbmQuickestStaging();

// Stages the values of row[0] onwards into out, as sixteen-value groups
// while at least sixteen are left of count: each byte, complemented by
// mask, bits reversed, as " 0x%02x ,". Returns how many values it staged (a
// multiple of 16, at most count); out must hold 7 characters for each.
// Returns 0 where SSSE3 is not built in; call it only when
// xbmQuickestStaging() says ssse3.
uint32_t xbmStageValuesSsse3(char *out, const uint8_t *row, uint32_t count, uint8_t mask);

// xbmWriteRow (write/xbm_write.h) with the staging named; ssse3 on a
// processor without it stages by table.
int32_t xbmWriteRowStaged(int32_t handle, const XbmHeader *header, const uint8_t *row, int32_t rowBytes,
                          int32_t isLast, XbmStaging staging);

#endif
