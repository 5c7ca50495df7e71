// SPDX-License-Identifier: MIT
// Deterministic benchmark images and the XBM files made from them.
#ifndef BENCH_INPUTS_H
#define BENCH_INPUTS_H

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// A 1-bit image, rows most significant bit first (PBM's packing).
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    std::vector<uint8_t> bits;
    const uint8_t *row(int32_t index) const
    {
        return bits.data() + static_cast<size_t>(index) * rowBytes;
    }
};

// Row rowIndex of the pseudo-random image named by seed: the same bytes on
// every run and machine.
void fillRow(uint64_t seed, int32_t rowIndex, uint8_t *row, int32_t rowBytes);
Image makeImage(int32_t width, int32_t height, uint64_t seed);

// Folds a row into an order-dependent checksum, cheaply enough to run in a
// load callback without weighing on the timing.
uint64_t foldRow(uint64_t checksum, const uint8_t *row, int32_t rowBytes);
uint64_t imageChecksum(int32_t width, int32_t height, uint64_t seed);

// Writes the seed's image as raw PBM (P4), row by row.
void writePbm(const std::string &path, int32_t width, int32_t height, uint64_t seed);
// The size of the file writePbm writes.
uint64_t pbmSize(int32_t width, int32_t height);

// Runs netpbm's pbmtoxbm on a PBM file; shortValues adds -x10 (16-bit
// "short" values). Throws on failure.
void pbmToXbm(const std::string &pbmPath, const std::string &xbmPath, bool shortValues);

uint64_t fileSize(const std::string &path);
bool fileExists(const std::string &path);

} // namespace bench

#endif
