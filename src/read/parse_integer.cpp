#include "read/xbm_read.h"

namespace {

bool isCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Digit value in bases up to 36; 36 for anything that is no digit.
uint32_t digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'z')
        return static_cast<uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z')
        return static_cast<uint32_t>(c - 'A' + 10);
    return 36;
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
        base = 8;
    }

    const char *digits = p;
    uint32_t magnitude = 0;
    bool overflowed = false;
    for (uint32_t digit = digitValue(*p); digit < base; digit = digitValue(*++p)) {
        if (overflowed)
            continue;
        if (magnitude > (UINT32_MAX - digit) / base)
            overflowed = true;
        else
            magnitude = magnitude * base + digit;
    }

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
        return -static_cast<int32_t>(magnitude);
    }
    if (overflowed || magnitude > INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(magnitude);
}
