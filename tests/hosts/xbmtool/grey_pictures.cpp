// SPDX-License-Identifier: MIT
#include "grey_pictures.h"

#include <sstream>

std::string netpbmBytes(const GreyPicture &picture, bool plain)
{
    // Raw and plain forms share the header layout and differ only in the number after P: 2 and 3
    // are plain, 5 and 6 raw.
    const char *magic = picture.colour ? (plain ? "P3" : "P6") : (plain ? "P2" : "P5");
    std::string bytes = std::string(magic) + "\n" + std::to_string(picture.width) + " " +
                        std::to_string(picture.height) + "\n" + std::to_string(picture.maxval) + "\n";
    // Counted in samples, not pixels, so a plain colour row breaks its line after width times 3
    // numbers.
    const size_t perRow = static_cast<size_t>(picture.width) * (picture.colour ? 3 : 1);
    for (size_t i = 0; i < picture.samples.size(); ++i) {
        const uint32_t sample = picture.samples[i];
        if (plain) {
            bytes += std::to_string(sample) + ((i + 1) % perRow == 0 ? "\n" : " ");
        } else if (picture.maxval > 255) {
            // Above 255 a raw sample takes two bytes, the high one first as Netpbm lays down:
            // 32639 becomes 0x7F 0x7F, and 256 becomes 0x01 0x00.
            bytes += static_cast<char>(sample >> 8);
            bytes += static_cast<char>(sample & 0xFF);
        } else {
            bytes += static_cast<char>(sample);
        }
    }
    return bytes;
}

GreyPicture asColour(const GreyPicture &grey)
{
    GreyPicture colour = grey;
    colour.colour = true;
    colour.samples.clear();
    for (uint32_t sample : grey.samples)
        colour.samples.insert(colour.samples.end(), {sample, sample, sample});
    return colour;
}

GreyPicture greyRamp(int width, int height, uint32_t maxval)
{
    // Each sample is rounded to the nearest grey by adding half the divisor: at width 5 and maxval
    // 255, x = 1 gives (255 + 2) / 4 = 64. The width must be at least 2, as width - 1 divides.
    GreyPicture ramp{width, height, maxval, false, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            ramp.samples.push_back(static_cast<uint32_t>(
                (static_cast<uint64_t>(x) * maxval + (width - 1) / 2) / static_cast<uint64_t>(width - 1)));
    }
    return ramp;
}

std::vector<std::vector<bool>> pbmPixels(const std::string &p4)
{
    std::istringstream in(p4);
    std::string magic;
    int width = 0;
    int height = 0;
    // The get() takes the one newline that ends the header, so that tellg() then stands on the
    // first pixel byte.
    if (!(in >> magic >> width >> height) || magic != "P4" || in.get() != '\n')
        return {};
    const size_t start = static_cast<size_t>(in.tellg());
    const size_t rowBytes = static_cast<size_t>((width + 7) / 8);
    // Rows are padded to whole bytes, so 10 pixels take 2. The exact size check also keeps every
    // index below inside the string.
    if (p4.size() != start + rowBytes * static_cast<size_t>(height))
        return {};
    std::vector<std::vector<bool>> pixels(static_cast<size_t>(height),
                                          std::vector<bool>(static_cast<size_t>(width)));
    for (size_t y = 0; y < pixels.size(); ++y) {
        for (size_t x = 0; x < pixels[y].size(); ++x)
            pixels[y][x] =
                (static_cast<unsigned char>(p4[start + y * rowBytes + x / 8]) >> (7 - x % 8) & 1) != 0;
    }
    return pixels;
}
