// SPDX-License-Identifier: MIT
// A PNG's header read from its bytes: what IHDR declares, and the tRNS
// colour key of a grey or RGB image. The Windows reader takes the size from
// here, so that the tool's size checks come before the system's decoder,
// which decodes the whole image at once, is given the file.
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
};

// Reads the signature, IHDR (its CRC checked) and the chunks up to the first
// IDAT. False with problem set, a phrase such as "the IHDR chunk's CRC is
// wrong", when the bytes are not the start of a PNG that libpng would read.
bool readPngHeader(const uint8_t *bytes, size_t length, PngHeader &header, std::string &problem);

#endif
