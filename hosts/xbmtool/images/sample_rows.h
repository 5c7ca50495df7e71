// SPDX-License-Identifier: MIT
// Decoded rows of samples made luminances as the libpng reader makes them:
// each pixel composited on white by its alpha and weighted (luminance.h),
// in 16-bit arithmetic. 8-bit samples count as v * 257, which is libpng's
// own scaling of any depth up to 8 to 16 bits, so a decoder that widens 1,
// 2 and 4-bit samples to 8 bits gives the same luminances.
#ifndef XBMTOOL_SAMPLE_ROWS_H
#define XBMTOOL_SAMPLE_ROWS_H

#include <cstdint>

#include "images/png_header.h"

struct SampleLayout {
    int channels = 4;       // 1 grey, 3 RGB, 4 RGBA, in that order
    int bytesPerSample = 1; // 1, or 2 for 16-bit samples, least significant byte first
};

// The samples that stand for a clear pixel (tRNS): grey in red, green and
// blue alike. Only for layouts without alpha.
struct ColourKey {
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;
};

// header's tRNS colour key at the scale of samples of sampleBits (8 or 16):
// as stored for 16 bits and for 8, widened as libpng widens 1, 2 and 4-bit
// grey to 8 (v * 255 / (2^depth - 1)), narrowed to its high byte for a
// 16-bit image read at 8 bits. False when the header has none.
bool colourKeyFor(const PngHeader &header, int sampleBits, ColourKey &key);

// Fills luminance (width values, out of kCompositeWhite) from width pixels
// of samples; key is null when no sample is clear.
void luminanceRow(const uint8_t *samples, const SampleLayout &layout, int64_t width, const ColourKey *key,
                  uint64_t *luminance);

#endif
