// SPDX-License-Identifier: MIT
// A plain 1-bit image for comparing what different programs make of the same
// file: one byte per pixel, 1 for black, 0 for white, row after row.
#ifndef INTEROP_BITMAP_H
#define INTEROP_BITMAP_H

#include <stdint.h>

#include <string>
#include <vector>

namespace interop {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> black; // width * height entries, row-major

    bool at(int x, int y) const
    {
        return black[static_cast<size_t>(y) * width + x] != 0;
    }
};

Bitmap blankBitmap(int width, int height);

// Pixels drawn from a fixed-seed Mersenne Twister, so every run and every
// machine sees the same images.
Bitmap randomBitmap(int width, int height, uint32_t seed);

// The sizes the round trips cover: every width from 1 to 40, then widths
// around byte, 16-bit and larger boundaries up to 300, each with a height
// from 1 to 50 (1 and 50 included).
std::vector<Bitmap> randomTestImages();

// Empty when a and b agree in size and every pixel, otherwise the size
// mismatch or the first differing pixel, in words.
std::string firstDifference(const Bitmap &expected, const Bitmap &actual);

// XBM's and X11's order: (width + 7) / 8 bytes a row, the leftmost pixel of
// each byte in its least significant bit.
std::vector<uint8_t> toLsbFirstRows(const Bitmap &image);
Bitmap fromLsbFirstRows(const uint8_t *data, int width, int height);

// The module's row order: bit 7 of byte 0 is the leftmost pixel.
void toMsbFirstRow(const Bitmap &image, int y, uint8_t *row);

// Raw PBM (P4). readPbm also takes plain PBM (P1) and '#' comments; on a
// malformed file it returns false and says why in *error.
std::string toPbm(const Bitmap &image);
bool readPbm(const std::string &bytes, Bitmap *image, std::string *error);

} // namespace interop

#endif
