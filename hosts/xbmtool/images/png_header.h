// SPDX-License-Identifier: MIT
// A PNG's header read from its bytes as libpng's png_read_info reads it:
// what IHDR declares, the palette and the tRNS that libpng keeps (a colour
// key of a grey or RGB image, the alphas of a palette's entries), and the
// same refusals for the chunks before the image data. The Windows reader
// takes the size and the key from here, so that the tool's size checks come
// before the system's decoder, which decodes the whole image at once, is
// given the file, and so that it keys only what libpng keys.
#ifndef XBMTOOL_PNG_HEADER_H
#define XBMTOOL_PNG_HEADER_H

#include <cstddef>
#include <cstdint>
#include <string>

struct PngHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0; // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
    int channels = 0;
    bool interlaced = false;
    // tRNS of a grey (key[0]) or RGB image: the samples that are clear.
    bool hasKey = false;
    uint16_t key[3] = {};
    // A palette image's PLTE, cut to the 2^depth entries an index reaches,
    // and the alphas tRNS gives the first alphaCount of them.
    int paletteEntries = 0;
    uint8_t palette[256][3] = {};
    int alphaCount = 0;
    uint8_t alphas[256] = {};
};

// Reads the signature and the chunks up to the first IDAT's header. False
// with problem set, a phrase such as "the IHDR chunk's CRC is wrong", where
// png_read_info refuses them.
bool readPngHeader(const uint8_t *bytes, size_t length, PngHeader &header, std::string &problem);

// The CRCs of the image data: libpng refuses a critical chunk whose CRC is
// wrong, IDAT too, as it reads the rows ("IDAT: CRC error"). Checks each
// IDAT of the run the image data starts with, whole ones; false with
// problem set, in libpng's words, at the first wrong one. For a file that
// readPngHeader takes.
bool imageDataCrcsRight(const uint8_t *bytes, size_t length, std::string &problem);

#endif
