// SPDX-License-Identifier: MIT
// Grey and colour pictures written as PGM and PPM, and the pixels of what
// the tool makes of them, for the tests of encode's thresholds and
// dithering (which Windows runs too: no library makes these files).
#ifndef XBMTOOL_TESTS_GREY_PICTURES_H
#define XBMTOOL_TESTS_GREY_PICTURES_H

#include <cstdint>
#include <string>
#include <vector>

// Samples row by row: one per pixel for grey, three (R, G, B) for colour.
struct GreyPicture {
    int width = 0;
    int height = 0;
    uint32_t maxval = 255;
    bool colour = false;
    std::vector<uint32_t> samples;
};

// As P2 or P5 (grey), P3 or P6 (colour).
std::string netpbmBytes(const GreyPicture &picture, bool plain);
// A grey picture as RGB, each grey in all three samples.
GreyPicture asColour(const GreyPicture &grey);
// A horizontal ramp from black to white.
GreyPicture greyRamp(int width, int height, uint32_t maxval);

// The pixels of P4 bytes, row by row, true for black; empty when the bytes
// are no P4.
std::vector<std::vector<bool>> pbmPixels(const std::string &p4);

#endif
