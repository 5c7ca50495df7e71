// SPDX-License-Identifier: MIT
// The Windows reader's header reader (png_header.h) answering as libpng's
// answer for its header (fuzz/png/libpng_answer.h) is written, so that the
// two can be compared as text: "header W H DEPTH COLOURTYPE INTERLACE plte
// N RRGGBB... trns T HEX", or "refused " and its problem.
#ifndef XBMTOOL_TESTS_PNG_HEADER_ANSWER_H
#define XBMTOOL_TESTS_PNG_HEADER_ANSWER_H

#include <cstddef>
#include <cstdint>
#include <string>

std::string headerReaderAnswer(const uint8_t *bytes, size_t length);

// libpng's answer for the header of the same bytes.
std::string libpngHeaderAnswer(const uint8_t *bytes, size_t length);

// Whether two answers agree: the same text, or both refusals, whatever
// their words.
bool sameAnswer(const std::string &one, const std::string &other);

#endif
