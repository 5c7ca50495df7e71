// SPDX-License-Identifier: MIT
#include "read/xbm_digits.h"

namespace {

// Maps every byte to its digit value, letters of either case from 10 up.
constexpr XbmDigitTable makeDigitTable()
{
    XbmDigitTable table{};
    for (int c = 0; c < 256; ++c) {
        // 36 is above the largest digit, 35 for 'z', so NUL and punctuation fail digit < base.
        table.value[c] = 36;
        if (c >= '0' && c <= '9')
            table.value[c] = static_cast<uint8_t>(c - '0');
        else if (c >= 'a' && c <= 'z')
            table.value[c] = static_cast<uint8_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'Z')
            table.value[c] = static_cast<uint8_t>(c - 'A' + 10);
    }
    return table;
}

} // namespace

extern const XbmDigitTable xbmDigitValues = makeDigitTable();
