// SPDX-License-Identifier: MIT
#include "common/xbm_header.h"

// Both lengths are widened before 7 is added and narrowed last; width 9 gives 2.
int32_t xbmRowBytes(int32_t width)
{
    return static_cast<int32_t>((static_cast<int64_t>(width) + 7) / 8);
}

uint32_t xbmRowBytesUnsigned(int32_t width)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(static_cast<uint32_t>(width)) + 7) / 8);
}
