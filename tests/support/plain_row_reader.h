// SPDX-License-Identifier: MIT
// A second reading of pixel rows, value by value through xbmParseInteger and
// strchr, with nothing read ahead: the reference the row reader's quicker
// ways are held against.
#ifndef PLAIN_ROW_READER_H
#define PLAIN_ROW_READER_H

#include <stdint.h>

#include <vector>

namespace plainrows {

// Reads one row of rowBytes bytes from the handle's position the plain way:
// a number at the cursor is a value, a "/* */" closed on its line is passed
// over, "//" ends the line, anything else is skipped up to and past its
// comma, and a value without a comma after it on its line ends that line.
// wide: 16-bit values. Returns the status; the position is left as
// xbmReadRow leaves it.
int32_t readRow(int32_t handle, int32_t rowBytes, bool wide, std::vector<uint8_t> *row);

} // namespace plainrows

#endif
