// SPDX-License-Identifier: MIT
// Writing PNG fixtures of any colour type, depth and interlace with libpng,
// and reading PNGs back.
#ifndef XBMTOOL_TESTS_PNG_FILES_H
#define XBMTOOL_TESTS_PNG_FILES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct PngPicture {
    int width = 0;
    int height = 0;
    int colourType = 0; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    // Samples row by row, channel by channel, at the native depth.
    std::vector<std::vector<uint32_t>> samples;
    std::vector<uint8_t> palette; // RGB triples
    std::vector<uint8_t> paletteAlpha;
    std::vector<uint16_t> transparentColour; // grey, or red, green, blue
};

// Writes the picture; throws on a libpng error.
void writePng(const std::string &path, const PngPicture &picture);

struct PngGrey {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = -1;
    std::vector<uint8_t> grey; // 8-bit grey, row by row
};

// Reads any PNG as 8-bit grey, with its stored depth and colour type.
PngGrey readPngAsGrey(const std::string &path);

// Whether the PNG at path is what the tool makes of kTenByThree
// (fixtures.h): 1-bit grey, 10 x 3, black where the fixture is.
::testing::AssertionResult holdsTenByThree(const std::string &path);

// A PNG made of its signature, an IHDR declaring width x height, and an IDAT
// of two bytes: the declared size, and almost no data.
std::string pngHeaderOnly(uint32_t width, uint32_t height, int bitDepth, int colourType,
                          bool interlaced = false);

// A whole PNG of width x height 1-bit grey pixels, all 0, deflated as
// tightly as zlib can: a file of a few bytes for every thousand of rows.
std::string pngOfBlackRows(uint32_t width, uint32_t height);

#endif
