// SPDX-License-Identifier: MIT
// The usual XBM value, "0x" or "0X", exactly two (8-bit) or four (16-bit)
// hex digits and a comma right after them, read without the general parser.
// For such text xbmParseInteger and the comma search give the same value and
// the same next position, so the row reader may take a run of them at once.
#ifndef XBM_USUAL_VALUES_H
#define XBM_USUAL_VALUES_H

#include <stdint.h>

// Lengths of the usual values' text, comma included.
constexpr int32_t kUsualLength8 = 5;  // "0xNN,"
constexpr int32_t kUsualLength16 = 7; // "0xNNNN,"

// The text holds a line of length bytes before its NUL and at least
// kUsualLookAhead readable bytes past that NUL. Runs take only values that
// end before the NUL, and look at most 2 bytes past the last of them.
constexpr int32_t kUsualLookAhead = 16;

// Lengths of the spaced values' text, "0xNN, " and "0xNNNN, ": a comma and
// one blank after each value, as libX11 and netpbm write them.
constexpr int32_t kSpacedLength8 = 6;
constexpr int32_t kSpacedLength16 = 8;

// Runs in fewer bytes of line than this stay with the narrow way: setting
// up the wide one does not pay for a few values, and short lines are most
// of a small file.
constexpr int32_t kWideRunLength = 60;

// Reads the run of usual 8-bit values at text (length bytes before the NUL)
// into row[*c] onwards, one byte each, bits reversed, up to rowBytes, with
// sixteen-byte SSE2 looks (byte by byte where SSE2 is not built in).
// Returns the text after the last value's comma, or text itself when none
// stands there; *c is advanced.
const char *xbmReadUsualRun8(const char *text, int32_t length, uint8_t *row, int32_t *c, int32_t rowBytes);

// The same for 16-bit values: each gives the byte of its low 8 bits, then,
// within rowBytes, the byte of its high 8 bits.
const char *xbmReadUsualRun16(const char *text, int32_t length, uint8_t *row, int32_t *c, int32_t rowBytes);

// The same two, reading blocks of 32 bytes with AVX2 and leaving what a
// block cannot take to the narrow way. Call them only when
// xbmWidestRunVectors() (read/run_vectors.h) says wide.
const char *xbmReadUsualRunWide8(const char *text, int32_t length, uint8_t *row, int32_t *c,
                                 int32_t rowBytes);
const char *xbmReadUsualRunWide16(const char *text, int32_t length, uint8_t *row, int32_t *c,
                                  int32_t rowBytes);

// The same two for spaced values, each taken only with its blank. They
// return the text after the last value's comma, before its blank, where
// the value-by-value reading leaves a row that ends with that value.
const char *xbmReadSpacedRun8(const char *text, int32_t length, uint8_t *row, int32_t *c, int32_t rowBytes);
const char *xbmReadSpacedRun16(const char *text, int32_t length, uint8_t *row, int32_t *c, int32_t rowBytes);

#endif
