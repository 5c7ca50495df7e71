// The usual XBM value, "0x" or "0X", exactly two (8-bit) or four (16-bit)
// hex digits and a comma right after them, read without the general parser.
// For such text xbmParseInteger and the comma search give the same value and
// the same next position, so the row reader may take a run of them at once.
#ifndef XBM_USUAL_VALUES_H
#define XBM_USUAL_VALUES_H

#include <stdint.h>

// The text holds a NUL-terminated line and at least kUsualLookAhead
// readable bytes past its NUL; runs look that far ahead at most, and stop at
// the NUL because it is neither a digit nor a comma.
constexpr int32_t kUsualLookAhead = 16;

// Reads the run of usual 8-bit values at text into row[*c] onwards, one
// byte each, bits reversed, up to rowBytes. Returns the text after the last
// value's comma, or text itself when none stands there; *c is advanced.
const char *xbmReadUsualRun8(const char *text, uint8_t *row, int32_t *c, int32_t rowBytes);

// The same for 16-bit values: each gives the byte of its low 8 bits, then,
// within rowBytes, the byte of its high 8 bits.
const char *xbmReadUsualRun16(const char *text, uint8_t *row, int32_t *c, int32_t rowBytes);

#endif
