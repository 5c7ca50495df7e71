// SPDX-License-Identifier: MIT
#include "bitmap.h"

#include <ctype.h>

#include <random>

namespace interop {

// Makes, compares and converts 1-bit images that are held as one byte per pixel. The random images
// are the reference, the packing functions turn them into the row layouts of other programs, the
// unpacking ones turn foreign data back, and firstDifference compares the two ends. Packed rows
// are rounded up to whole bytes; unused bits are written as zero and ignored on reading. Apart
// from the PBM reader, the functions do not check their sizes, so callers must pass dimensions
// that match the data.
Bitmap blankBitmap(int width, int height)
{
    Bitmap image;
    image.width = width;
    image.height = height;
    // The cast comes before the multiplication so that the product is computed as size_t and not
    // as int.
    image.black.assign(static_cast<size_t>(width) * height, 0);
    return image;
}

Bitmap randomBitmap(int width, int height, uint32_t seed)
{
    // Raw engine output only: distributions differ between standard libraries.
    std::mt19937 engine(seed);
    Bitmap image = blankBitmap(width, height);
    // Each pixel uses up one 32-bit output and keeps its top bit, giving 0 or 1. Changing the
    // visiting order would change every test image.
    for (uint8_t &pixel : image.black)
        pixel = static_cast<uint8_t>(engine() >> 31);
    return image;
}

std::vector<Bitmap> randomTestImages()
{
    std::vector<int> widths;
    for (int w = 1; w <= 40; ++w)
        widths.push_back(w);
    for (int w :
         {41, 47, 48, 49, 63, 64, 65, 95, 96, 97, 127, 128, 129, 150, 199, 200, 255, 256, 257, 299, 300})
        widths.push_back(w);

    std::mt19937 sizes(20240611);
    std::vector<Bitmap> images;
    for (size_t i = 0; i < widths.size(); ++i) {
        // The draw happens even where the height is replaced below, so fixing those four heights
        // does not shift the others. The result is 1x50 and 2x1 at the start, 299x1 and 300x50 at
        // the end.
        int height = 1 + static_cast<int>(sizes() % 50);
        if (i == 0 || i == widths.size() - 1)
            height = 50;
        if (i == 1 || i == widths.size() - 2)
            height = 1;
        // A seed per index keeps the pixels of one image independent of how many were drawn for
        // the images before it.
        images.push_back(randomBitmap(widths[i], height, static_cast<uint32_t>(1000 + i)));
    }
    return images;
}

std::string firstDifference(const Bitmap &expected, const Bitmap &actual)
{
    if (expected.width != actual.width || expected.height != actual.height)
        return "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", expected " +
               std::to_string(expected.width) + "x" + std::to_string(expected.height);
    // at() does no bounds check, so the array length has to agree with the size before the loop
    // reads it.
    if (actual.black.size() != static_cast<size_t>(actual.width) * actual.height)
        return "pixel count " + std::to_string(actual.black.size()) + " does not match the size";
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            if (expected.at(x, y) != actual.at(x, y))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                       (actual.at(x, y) ? "black" : "white") + ", expected " +
                       (expected.at(x, y) ? "black" : "white");
        }
    }
    return "";
}

std::vector<uint8_t> toLsbFirstRows(const Bitmap &image)
{
    const int rowBytes = (image.width + 7) / 8;
    std::vector<uint8_t> data(static_cast<size_t>(rowBytes) * image.height, 0);
    // The pixel at x = 10 sets bit 2 of byte 1 in its row, mask 0x04. Only black pixels touch the
    // zero-filled data.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y))
                data[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<uint8_t>(1u << (x % 8));
    return data;
}

Bitmap fromLsbFirstRows(const uint8_t *data, int width, int height)
{
    // Width 9 gives (9 + 7) / 8 = 2 bytes a row, so data must hold 2 * height bytes.
    const int rowBytes = (width + 7) / 8;
    Bitmap image = blankBitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.black[static_cast<size_t>(y) * width + x] =
                (data[static_cast<size_t>(y) * rowBytes + x / 8] >> (x % 8)) & 1;
    return image;
}

void toMsbFirstRow(const Bitmap &image, int y, uint8_t *row)
{
    const int rowBytes = (image.width + 7) / 8;
    // Bits are only ORed in below, and toPbm passes the same buffer for each row, so old bits
    // would otherwise show through.
    for (int i = 0; i < rowBytes; ++i)
        row[i] = 0;
    // The pixel at x = 10 sets mask 0x80 >> 2 = 0x20 in byte 1.
    for (int x = 0; x < image.width; ++x)
        if (image.at(x, y))
            row[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
}

std::string toPbm(const Bitmap &image)
{
    std::string bytes = "P4\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n";
    const int rowBytes = (image.width + 7) / 8;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (int y = 0; y < image.height; ++y) {
        toMsbFirstRow(image, y, row.data());
        bytes.append(row.begin(), row.end());
    }
    return bytes;
}

namespace {

// Netpbm header syntax: blanks and '#' comments to the end of the line
// separate the tokens.
struct PbmScanner {
    // A reference, not a copy: the scanned string must outlive the scanner.
    const std::string &bytes;
    size_t at = 0;

    void skipSeparators()
    {
        while (at < bytes.size()) {
            if (bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n')
                    ++at;
            } else if (isspace(static_cast<unsigned char>(bytes[at]))) {
                ++at;
            } else {
                return;
            }
        }
    }

    bool number(int *value)
    {
        skipSeparators();
        long long n = 0;
        const size_t start = at;
        // Stopping once n reaches 1000000 keeps it far from overflow however many digits follow.
        // 999999 is the largest number accepted; no digits at all also counts as failure.
        while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && n < 1000000)
            n = n * 10 + (bytes[at++] - '0');
        *value = static_cast<int>(n);
        return at > start && n < 1000000;
    }
};

} // namespace

bool readPbm(const std::string &bytes, Bitmap *image, std::string *error)
{
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '1' && bytes[1] != '4')) {
        *error = "not a PBM file (no P1 or P4 magic)";
        return false;
    }
    const bool raw = bytes[1] == '4';
    // Scanning starts after the two magic characters.
    PbmScanner scan{bytes, 2};
    int width = 0;
    int height = 0;
    if (!scan.number(&width) || !scan.number(&height)) {
        *error = "PBM header without a usable width and height";
        return false;
    }
    *image = blankBitmap(width, height);
    if (raw) {
        // Skipping every blank here would swallow pixel bytes that happen to have the value of
        // one, such as 0x20.
        ++scan.at; // the single blank that ends the header
        const size_t rowBytes = static_cast<size_t>(width + 7) / 8;
        // Width 9 and height 3 need 2 * 3 = 6 bytes after the header. Extra bytes at the end are
        // ignored.
        if (bytes.size() < scan.at + rowBytes * height) {
            *error = "raw PBM shorter than its size";
            return false;
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image->black[static_cast<size_t>(y) * width + x] =
                    (static_cast<uint8_t>(bytes[scan.at + y * rowBytes + x / 8]) >> (7 - x % 8)) & 1;
        return true;
    }
    // Separators between the digits are optional, so "1 0" and "10" both give two pixels. On
    // failure the image keeps its size and the pixels read so far.
    for (uint8_t &pixel : image->black) {
        scan.skipSeparators();
        if (scan.at >= bytes.size() || (bytes[scan.at] != '0' && bytes[scan.at] != '1')) {
            *error = "plain PBM with too few pixels";
            return false;
        }
        pixel = bytes[scan.at++] == '1';
    }
    return true;
}

} // namespace interop
