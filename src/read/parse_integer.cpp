// SPDX-License-Identifier: MIT
#include "read/xbm_digits.h"
#include "read/xbm_read.h"

namespace {

// Parses a C-style integer: skips blanks, takes a sign, picks base 16, 8 or 10 from the prefix,
// then adds digits until one is not below the base, clamping to the int32_t range.
bool isCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

uint32_t digitValue(char c)
{
    // Without the cast a high byte in a signed char would index below the table.
    return xbmDigitValues.value[static_cast<unsigned char>(c)];
}

} // namespace

int32_t xbmParseInteger(const char *text, const char **end)
{
    const char *p = text;
    while (isCSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    uint32_t base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        // The 0 is not skipped, so a lone "0" still has a digit.
        base = 8;
    }

    const char *digits = p;
    // Accumulated in 64 bits: a step that passes UINT32_MAX marks the number
    // as overflowed, and the sum stops there (it cannot pass 2^38).
    uint64_t magnitude = 0;
    for (uint32_t digit = digitValue(*p); digit < base; digit = digitValue(*++p)) {
        if (magnitude <= UINT32_MAX)
            magnitude = magnitude * base + digit;
    }
    const bool overflowed = magnitude > UINT32_MAX;

    // No digits, as in "-" or "0x": *end goes back to text, before blanks and sign.
    if (p == digits) {
        if (end)
            *end = text;
        return 0;
    }
    if (end)
        *end = p;
    if (negative) {
        if (overflowed || magnitude >= 0x80000000u)
            return INT32_MIN;
        return -static_cast<int32_t>(static_cast<uint32_t>(magnitude));
    }
    if (overflowed || magnitude > INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(static_cast<uint32_t>(magnitude));
}
