// SPDX-License-Identifier: MIT
#include "images/png_header.h"

#include <cstring>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kLargestSide = 0x7FFFFFFF;

uint32_t get32(const uint8_t *at)
{
    return static_cast<uint32_t>(at[0]) << 24 | static_cast<uint32_t>(at[1]) << 16 |
           static_cast<uint32_t>(at[2]) << 8 | at[3];
}

uint16_t get16(const uint8_t *at)
{
    return static_cast<uint16_t>(at[0] << 8 | at[1]);
}

// CRC-32 as PNG computes it over a chunk's type and data.
uint32_t crcOf(const uint8_t *bytes, size_t length)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// The channels of a colour type at a bit depth, or 0 when PNG has no such
// pair.
int channelsOf(int colourType, int bitDepth)
{
    const bool upTo8 = bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    const bool from8 = bitDepth == 8 || bitDepth == 16;
    switch (colourType) {
    case 0:
        return upTo8 || bitDepth == 16 ? 1 : 0;
    case 3:
        return upTo8 ? 1 : 0;
    case 2:
        return from8 ? 3 : 0;
    case 4:
        return from8 ? 2 : 0;
    case 6:
        return from8 ? 4 : 0;
    default:
        return 0;
    }
}

bool refuse(std::string &problem, const char *words)
{
    problem = words;
    return false;
}

} // namespace

bool readPngHeader(const uint8_t *bytes, size_t length, PngHeader &header, std::string &problem)
{
    if (length < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0)
        return refuse(problem, "it does not begin with the PNG signature");
    size_t at = sizeof kSignature;
    // Length, type, 13 bytes of data, CRC.
    if (length - at < 25 || get32(bytes + at) != 13 || std::memcmp(bytes + at + 4, "IHDR", 4) != 0)
        return refuse(problem, "it has no IHDR chunk of 13 bytes after the signature");
    const uint8_t *ihdr = bytes + at + 8;
    if (crcOf(bytes + at + 4, 17) != get32(ihdr + 13))
        return refuse(problem, "the IHDR chunk's CRC is wrong");
    header.width = get32(ihdr);
    header.height = get32(ihdr + 4);
    header.bitDepth = ihdr[8];
    header.colourType = ihdr[9];
    header.channels = channelsOf(header.colourType, header.bitDepth);
    header.interlaced = ihdr[12] == 1;
    if (header.width == 0 || header.height == 0 || header.width > kLargestSide ||
        header.height > kLargestSide)
        return refuse(problem, "IHDR gives a width or height of 0 or above 2147483647");
    if (header.channels == 0)
        return refuse(problem, "IHDR gives a colour type and bit depth that PNG does not have");
    if (ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] > 1)
        return refuse(problem, "IHDR gives an unknown compression, filter or interlace method");
    at += 25;

    // The chunks before the image data; only tRNS matters here, and the
    // system's decoder checks the rest.
    while (length - at >= 12) {
        const uint32_t size = get32(bytes + at);
        const uint8_t *type = bytes + at + 4;
        if (size > length - at - 12)
            break;
        if (std::memcmp(type, "IDAT", 4) == 0)
            break;
        const uint8_t *data = bytes + at + 8;
        if (std::memcmp(type, "tRNS", 4) == 0) {
            if (header.colourType == 0 && size >= 2) {
                header.hasKey = true;
                header.key[0] = get16(data);
            } else if (header.colourType == 2 && size >= 6) {
                header.hasKey = true;
                for (int i = 0; i < 3; ++i)
                    header.key[i] = get16(data + 2 * i);
            }
        }
        at += 12 + size;
    }
    return true;
}
