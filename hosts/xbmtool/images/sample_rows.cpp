// SPDX-License-Identifier: MIT
#include "images/sample_rows.h"

#include "xbmhost/picture/luminance.h"

namespace {

// Turns decoded grey, RGB or RGBA rows into one luminance per pixel, composited on white.
// colourKeyFor first brings a PNG's clear colour to the scale of the samples as read; luminanceRow
// then compares it with them before widening, so both must be given the same sample size.
constexpr uint32_t kFull = 65535;

} // namespace

void luminanceRow(const uint8_t *samples, const SampleLayout &layout, int64_t width, const ColourKey *key,
                  uint64_t *luminance)
{
    const int wide = layout.bytesPerSample;
    const auto sample = [samples, wide](int64_t index) -> uint32_t {
        if (wide == 2)
            return static_cast<uint32_t>(samples[2 * index]) | static_cast<uint32_t>(samples[2 * index + 1])
                                                                   << 8;
        return samples[index];
    };
    const uint32_t scale = wide == 2 ? 1 : 257;
    for (int64_t x = 0; x < width; ++x) {
        const int64_t first = x * layout.channels;
        const uint32_t red = sample(first);
        const uint32_t green = layout.channels >= 3 ? sample(first + 1) : red;
        const uint32_t blue = layout.channels >= 3 ? sample(first + 2) : red;
        uint32_t alpha = layout.channels == 4 ? sample(first + 3) * scale : kFull;
        // A match makes the pixel fully clear, so it comes out white whatever its colour.
        if (key != nullptr && red == key->red && green == key->green && blue == key->blue)
            alpha = 0;
        luminance[x] = compositeLuminance(red * scale, green * scale, blue * scale, alpha);
    }
}

bool colourKeyFor(const PngHeader &header, int sampleBits, ColourKey &key)
{
    if (!header.hasKey)
        return false;
    const int depth = header.bitDepth;
    // At depth 2 the largest sample is 3: a key of 2 becomes 2 * 255 / 3 = 170, while 5 becomes
    // 0x10000, which no 16-bit sample reaches.
    const uint32_t largest = (1u << depth) - 1;
    const auto scaled = [&](uint16_t value) -> uint32_t {
        if (sampleBits == 16 || depth == 8)
            return value;
        // A 16-bit image read at 8 bits, as a decoder narrows it.
        if (depth == 16)
            return value >> 8u;
        // Beyond the depth's range the key matches no sample.
        return value > largest ? 0x10000u : value * 255u / largest;
    };
    key.red = scaled(header.key[0]);
    // Repeating the grey value mirrors luminanceRow, which repeats a one-channel sample.
    key.green = header.colourType == 2 ? scaled(header.key[1]) : key.red;
    key.blue = header.colourType == 2 ? scaled(header.key[2]) : key.red;
    return true;
}
