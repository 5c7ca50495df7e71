// SPDX-License-Identifier: MIT
// Reference XBM text for the writer tests, built bit by bit, independently
// of the module's formatting: what a row or a header must look like.
#ifndef XBM_TEXT_H
#define XBM_TEXT_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace xbmtext {

// " 0x%02x ," for one row byte (most significant bit first), its bits
// mirrored into XBM order and complemented when invert is set.
std::string value(uint8_t rowByte, bool invert);

// One row as the row writer appends it: a line feed, the first count bytes
// as values, and for the last row "}; " and a line feed instead of the final
// comma (instead of the line feed when count is 0).
std::string row(const std::vector<uint8_t> &bytes, size_t count, bool invert, bool last);

// The three header lines for name, width and height.
std::string header(const std::string &name, int32_t width, int32_t height);

// The name in each of the three header lines of text, or "" for a line that
// does not have the expected shape.
std::vector<std::string> headerNames(const std::string &text);

} // namespace xbmtext

#endif
