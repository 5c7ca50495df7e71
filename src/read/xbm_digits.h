// SPDX-License-Identifier: MIT
// Lookup tables shared by the integer parser and the row reader.
#ifndef XBM_DIGITS_H
#define XBM_DIGITS_H

#include <stdint.h>

struct XbmDigitTable {
    uint8_t value[256];
};

// Digit value of each byte in bases up to 36: 0-9, then letters of either
// case from 10; 36 for any byte that is no digit. A hex digit is below 16.
// A lookup rather than range tests: on random pixels those branch
// unpredictably.
extern const XbmDigitTable xbmDigitValues;

#endif
