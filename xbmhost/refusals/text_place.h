// SPDX-License-Identifier: MIT
// Lines and columns of file offsets, counted as a person reads the file: a
// line ends at LF, CR LF or a lone CR, and columns count bytes from 1.
#ifndef XBMHOST_TEXT_PLACE_H
#define XBMHOST_TEXT_PLACE_H

#include <cstdint>
#include <cstdio>
#include <vector>

struct TextPlace {
    uint64_t line = 1;
    uint64_t column = 1;
};

// The places of offsets, in their order, found in one pass over file from
// its start. An offset past the end is placed where the file ends.
std::vector<TextPlace> placesOf(FILE *file, const std::vector<uint64_t> &offsets);

#endif
