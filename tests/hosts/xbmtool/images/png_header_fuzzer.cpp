// SPDX-License-Identifier: MIT
// libFuzzer: the Windows reader's header reader (images/png_header.h)
// against libpng's png_read_info on any bytes: both read them, with the same
// header, palette and tRNS, or both refuse them. Built and run by
// fuzz/png/run.sh. The mutator makes the CRCs right again after most of
// libFuzzer's changes, so that the chunks get past libpng's CRC check to
// the rules behind it.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "png_header_answer.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

namespace {

uint32_t get32(const uint8_t *at)
{
    return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
           static_cast<uint32_t>(at[2]) << 8 | at[3];
}

void fixCrcs(uint8_t *data, size_t size)
{
    for (size_t at = 8; size - at >= 12 && at < size;) {
        const uint32_t length = get32(data + at);
        if (length > size - at - 12)
            return;
        const uLong crc = crc32(0, data + at + 4, static_cast<uInt>(length + 4));
        for (int i = 0; i < 4; ++i)
            data[at + 8 + length + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize, unsigned int seed)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % 4 != 0 && size >= 8)
        fixCrcs(data, size);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string ours = headerReaderAnswer(data, size);
    const std::string libpng = libpngHeaderAnswer(data, size);
    if (!sameAnswer(ours, libpng)) {
        std::fprintf(stderr, "the header reader and libpng differ\n  header reader: %s\n  libpng:        %s\n",
                     ours.c_str(), libpng.c_str());
        std::abort();
    }
    return 0;
}
