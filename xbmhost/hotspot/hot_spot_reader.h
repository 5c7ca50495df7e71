// SPDX-License-Identifier: MIT
// The hot spot of an XBM file (X11 cursors, Tk bitmaps), read from its text
// as libX11's XReadBitmapFileData reads it: of the lines ahead of the data
// array's declaration, each that starts with "#define", a name and a
// decimal number ("#define %s %d") counts; a name ending in "x_hot" or
// "y_hot" after its last underscore but one gives that coordinate, a later
// one overriding an earlier. The module itself ignores these lines.
#ifndef XBMHOST_HOT_SPOT_READER_H
#define XBMHOST_HOT_SPOT_READER_H

#include <cstdint>
#include <cstdio>
#include <string>

// -1, -1 is no hot spot, as libX11 has it; a file may define one of the
// two only.
struct HotSpot {
    int32_t x = -1;
    int32_t y = -1;
    bool defined() const
    {
        return x != -1 || y != -1;
    }
};

// The hot spot that the lines of file ending before arrayOffset (a byte of
// the array's declaration) define.
HotSpot readHotSpot(FILE *file, uint64_t arrayOffset);

// The hot spot of the regular XBM file at path, the array being the one
// that the module's rules find; none when they find none.
HotSpot hotSpotOf(const std::string &path);

#endif
