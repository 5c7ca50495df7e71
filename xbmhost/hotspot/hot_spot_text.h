// SPDX-License-Identifier: MIT
// What encode --hot-spot adds to the text fltSave wrote, worked out over
// bytes in memory: the two lines "#define NAME_x_hot X" and
// "#define NAME_y_hot Y", NAME from the module's own height line, and the
// place right after that line where they go, as XWriteBitmapFile puts
// them. xbmtool's file rewrite and the WebAssembly reactor both use it.
#ifndef XBMHOST_HOT_SPOT_TEXT_H
#define XBMHOST_HOT_SPOT_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "xbmhost/refusals/failure.h"

// The module's width and height lines, with a name of a file name's
// length at most, end well within this many bytes of the text's start.
constexpr size_t kHotSpotHeaderLimit = 1024;

struct HotSpotLines {
    size_t offset = 0; // just past the height line's '\n'
    std::string lines; // the two lines, each ending in '\n'
};

// The lines for the hot spot x, y and where they go in text, of which at
// least the first kHotSpotHeaderLimit bytes (or all, when shorter) are
// given. Fails, naming outName, when the text does not open with the
// module's width and height lines within those bytes.
bool hotSpotLines(const std::string &outName, const unsigned char *text, size_t length, int64_t x, int64_t y,
                  HotSpotLines &lines, Failure &failure);

// Refuses a hot spot that is not a pixel of the width x height image,
// naming file, the image's input.
bool checkHotSpotInside(const std::string &file, int64_t x, int64_t y, int64_t width, int64_t height,
                        Failure &failure);

#endif
