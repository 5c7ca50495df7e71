// SPDX-License-Identifier: MIT
// 1-bit rows drawn as terminal text. Half blocks put two pixel rows on a
// line: U+2580 (upper half) for a black pixel over a white one, U+2584
// (lower half) for white over black, U+2588 (full block) for two black, a
// space for two white; an odd last row has white below it. ASCII puts one
// pixel row on a line, '#' for black and '.' for white.
//
// An image wider than the terminal is scaled down by the smallest whole
// factor k that makes it fit, the same across and down: each shown pixel
// stands for a k x k box of the image (smaller at the right and bottom
// edges) and is black when any pixel in its box is black, so that lines one
// pixel thin stay visible. Rows stream: memory holds two shown rows.
#ifndef XBMTOOL_TERMINAL_PICTURE_H
#define XBMTOOL_TERMINAL_PICTURE_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "images/row_sink.h"

enum class PictureStyle { HalfBlocks, Ascii };

struct PictureScale {
    int64_t factor = 1;
    int64_t width = 0;  // shown pixels across
    int64_t height = 0; // shown pixels down
};

// The scale for width x height pixels on columns columns (0: not known,
// which shows the image whole). width and height must be positive.
PictureScale pictureScale(int64_t width, int64_t height, int64_t columns);

// Draws the rows it is given on stream, scaled down by factor. name is the
// output's name in failures. ASCII marks the shown pixel that holds the
// image's pixel (markX, markY), when that lies in the image, '+' when
// white and '@' when black.
std::unique_ptr<RowSink> makePictureSink(FILE *stream, PictureStyle style, int64_t factor,
                                         const std::string &name, int64_t markX = -1, int64_t markY = -1);

#endif
