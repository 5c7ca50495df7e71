// SPDX-License-Identifier: MIT
#include "inputs.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "child_process.h"

namespace bench {
namespace {

// Generates repeatable test images from a seed, as rows in memory, PBM files or just a checksum,
// and has pbmtoxbm turn the PBM files into XBM. A row depends only on the seed and its index, so
// makeImage, imageChecksum and writePbm agree on the pixels without sharing an image. Folding a
// reader's rows from top to bottom with foldRow, starting at 0, can then be compared with
// imageChecksum.
uint64_t splitMix64(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

} // namespace

void fillRow(uint64_t seed, int32_t rowIndex, uint8_t *row, int32_t rowBytes)
{
    uint64_t state = splitMix64(seed ^ (static_cast<uint64_t>(rowIndex) << 20));
    for (int32_t i = 0; i < rowBytes; i += 8) {
        state = splitMix64(state);
        // A row of 13 bytes takes 8 from the first state and 5 from the second. Whole bytes are
        // filled, so at width 12 the 4 padding bits are random too.
        const int32_t n = rowBytes - i < 8 ? rowBytes - i : 8;
        std::memcpy(row + i, &state, static_cast<size_t>(n));
    }
}

Image makeImage(int32_t width, int32_t height, uint64_t seed)
{
    Image image;
    image.width = width;
    image.height = height;
    image.rowBytes = (width + 7) / 8;
    // Widened before multiplying, because the product of two int32_t values could overflow for a
    // large image.
    image.bits.resize(static_cast<size_t>(image.rowBytes) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        fillRow(seed, y, image.bits.data() + static_cast<size_t>(y) * image.rowBytes, image.rowBytes);
    return image;
}

uint64_t foldRow(uint64_t checksum, const uint8_t *row, int32_t rowBytes)
{
    int32_t i = 0;
    for (; i + 8 <= rowBytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, row + i, 8);
        // The rotation by 7 bits makes the order of the words count, not just their values.
        checksum = ((checksum << 7) | (checksum >> 57)) ^ word;
    }
    for (; i < rowBytes; ++i)
        checksum = ((checksum << 7) | (checksum >> 57)) ^ row[i];
    // Multiplying once a row makes the row boundaries part of the checksum, so the same bytes
    // split into other row lengths generally give another value.
    return checksum * 0x100000001B3ull;
}

uint64_t imageChecksum(int32_t width, int32_t height, uint64_t seed)
{
    const int32_t rowBytes = (width + 7) / 8;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    uint64_t checksum = 0;
    for (int32_t y = 0; y < height; ++y) {
        fillRow(seed, y, row.data(), rowBytes);
        checksum = foldRow(checksum, row.data(), rowBytes);
    }
    return checksum;
}

void writePbm(const std::string &path, int32_t width, int32_t height, uint64_t seed)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot create " + path);
    std::fprintf(file, "P4\n%d %d\n", width, height); // pbmSize counts these bytes
    const int32_t rowBytes = (width + 7) / 8;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (int32_t y = 0; y < height; ++y) {
        fillRow(seed, y, row.data(), rowBytes);
        std::fwrite(row.data(), 1, row.size(), file);
    }
    if (std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + path);
}

uint64_t pbmSize(int32_t width, int32_t height)
{
    // Must match the header writePbm prints: for 32x32 it has 9 bytes, and 32 rows of 4 bytes
    // bring the total to 137.
    const std::string header = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    return header.size() + static_cast<uint64_t>((width + 7) / 8) * static_cast<uint64_t>(height);
}

void pbmToXbm(const std::string &pbmPath, const std::string &xbmPath, bool shortValues)
{
    std::vector<std::string> argv{"pbmtoxbm"};
    if (shortValues)
        argv.push_back("-x10");
    argv.push_back(pbmPath);
    // pbmtoxbm writes to standard output, which runChild sends into xbmPath.
    const ChildResult result = runChild(argv, "", xbmPath);
    if (!result.ok())
        throw std::runtime_error("pbmtoxbm failed on " + pbmPath);
}

uint64_t fileSize(const std::string &path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        throw std::runtime_error("cannot stat " + path);
    return static_cast<uint64_t>(st.st_size);
}

bool fileExists(const std::string &path)
{
    struct stat st {};
    // A folder or other non-regular file counts as absent.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace bench
