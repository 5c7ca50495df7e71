// SPDX-License-Identifier: MIT
#include "images/png_header.h"

#include <cstring>

namespace {

// Walks a PNG's chunks in memory up to the first IDAT, keeping what IHDR, PLTE and tRNS declare,
// and can afterwards check the CRCs of the image data. A chunk is a length, a type, its data and a
// CRC, which makes 12 bytes beside the data. readPngHeader checks bounds, order and CRC before it
// hands the data to the reader of that chunk, so those readers do not know the file's length. PLTE
// and tRNS are read according to the colour type, which is why IHDR has to come first.
// imageDataCrcsRight starts again after the signature and counts on a file that readPngHeader has
// accepted.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// 2^31 - 1, the bound for a chunk's length as well as for the sides.
constexpr uint32_t kLargestSide = 0x7FFFFFFF;

// Highest byte first: 00 00 01 02 is 258. The bytes are widened before the shift, since a byte of
// 0x80 or more moved up by 24 would not fit an int.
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
        // Works from the lowest bit up. The subtraction gives all ones when that bit is set and 0
        // otherwise, so the polynomial is applied only for a set bit.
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
    // A palette index has at most 8 bits, and types with several channels start at 8: RGB at depth
    // 4 gives 0, which readIhdr refuses.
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

bool refuse(std::string &problem, const std::string &words)
{
    problem = words;
    return false;
}

bool isLetter(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The ancillary chunks libpng has a reader of, each of which it refuses
// before IHDR; it skips others there.
bool knownAncillary(const uint8_t *type)
{
    static const char *const kKnown[] = {"bKGD", "cHRM", "eXIf", "gAMA", "hIST", "iCCP", "iTXt", "oFFs", "pCAL",
                                         "pHYs", "sBIT", "sCAL", "sPLT", "sRGB", "tEXt", "tIME", "tRNS", "zTXt"};
    for (const char *known : kKnown) {
        if (std::memcmp(type, known, 4) == 0)
            return true;
    }
    return false;
}

// A type in the file has no terminator, hence the fixed length of 4.
std::string typeName(const uint8_t *type)
{
    return std::string(reinterpret_cast<const char *>(type), 4);
}

// Needs the 13 bytes the caller has checked for: two sides of four bytes, then five single bytes.
// The fields are filled before they are checked, so after a refusal header holds the refused
// values.
bool readIhdr(const uint8_t *ihdr, PngHeader &header, std::string &problem)
{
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
    return true;
}

// PLTE, once IHDR is read: one, of whole entries, at most 256 of them in a
// palette image, which keeps the 2^depth an index reaches. A grey image's
// is ignored, a colour image's suggestion is not kept.
bool readPlte(const uint8_t *data, uint32_t size, PngHeader &header, std::string &problem)
{
    // Bit 2 of the colour type means colour, and is clear for the grey types 0 and 4.
    if ((header.colourType & 2) == 0)
        return true;
    if (size > 3 * 256 || size % 3 != 0) {
        if (header.colourType == 3)
            return refuse(problem, "its palette (PLTE) is not of 1 to 256 whole entries");
        return true;
    }
    uint32_t entries = size / 3;
    // At depth 2 a palette of 16 entries is cut to 4. The depth of a palette image is at most 8,
    // so at most 256 entries remain, as many as header.palette holds.
    if (header.colourType == 3 && entries > (1u << header.bitDepth))
        entries = 1u << header.bitDepth;
    // Size 0 passes the test for whole entries and is refused here, for RGB and RGBA images too.
    if (entries == 0)
        return refuse(problem, "its palette (PLTE) is empty");
    if (header.colourType != 3)
        return true;
    header.paletteEntries = static_cast<int>(entries);
    std::memcpy(header.palette, data, 3 * entries);
    return true;
}

// The first tRNS that fits: two bytes of grey, six of RGB, or 1 to as many
// alphas as the palette has entries, after PLTE; none with an alpha
// channel. One that does not fit, or whose CRC is wrong, is dropped and
// does not count.
void readTrns(const uint8_t *data, uint32_t size, bool hasPlte, PngHeader &header)
{
    if (header.colourType == 0 && size == 2) {
        header.hasKey = true;
        header.key[0] = get16(data);
    } else if (header.colourType == 2 && size == 6) {
        header.hasKey = true;
        for (int i = 0; i < 3; ++i)
            header.key[i] = get16(data + 2 * i);
    } else if (header.colourType == 3 && hasPlte && size > 0 &&
               size <= static_cast<uint32_t>(header.paletteEntries)) {
        // A palette of 4 entries takes 1 to 4 alphas, and a tRNS of 5 is dropped whole. alphaCount
        // then stays 0, which tells the caller that nothing was kept.
        header.alphaCount = static_cast<int>(size);
        std::memcpy(header.alphas, data, size);
    }
}

} // namespace

bool readPngHeader(const uint8_t *bytes, size_t length, PngHeader &header, std::string &problem)
{
    // Nothing of an earlier file may remain, since hasKey and alphaCount are tested below.
    header = PngHeader{};
    if (length < sizeof kSignature || std::memcmp(bytes, kSignature, sizeof kSignature) != 0)
        return refuse(problem, "it does not begin with the PNG signature");
    bool hasIhdr = false;
    bool hasPlte = false;
    bool hasTrns = false;
    // at never passes length: it starts within it and moves on only by chunks found to be whole,
    // so length - at cannot wrap around.
    for (size_t at = sizeof kSignature;;) {
        // Each chunk header as png_read_chunk_header checks it.
        if (length - at < 8)
            return refuse(problem, "it ends before its image data (IDAT)");
        const uint32_t size = get32(bytes + at);
        const uint8_t *type = bytes + at + 4;
        if (size > kLargestSide)
            return refuse(problem, "a chunk is longer than 2147483647 bytes");
        if (!isLetter(type[0]) || !isLetter(type[1]) || !isLetter(type[2]) || !isLetter(type[3]))
            return refuse(problem, "a chunk's type is not four letters");
        const std::string name = typeName(type);
        // An upper-case first letter has bit 0x20 clear and marks a chunk that a decoder may not
        // skip: IHDR is critical, tRNS is not.
        const bool critical = (type[0] & 0x20) == 0;
        // Ahead of the bounds and CRC checks, so the header of IDAT is enough and its data may be
        // cut short.
        if (name == "IDAT") {
            if (!hasIhdr)
                return refuse(problem, "its image data (IDAT) comes before IHDR");
            if (header.colourType == 3 && !hasPlte)
                return refuse(problem, "its image data (IDAT) comes before the palette (PLTE)");
            return true;
        }
        // The first test keeps the subtraction in the second from wrapping. With 20 bytes left, 8
        // remain for data, and a size of 9 is refused.
        if (length - at < 12 || size > length - at - 12)
            return refuse(problem, "it ends inside its " + name + " chunk");
        const uint8_t *data = bytes + at + 8;
        // The CRC covers the type and the data but not the length, so it starts at type and takes
        // 4 bytes more than size.
        const bool crcRight = crcOf(type, 4 + size) == get32(data + size);
        at += 12 + size;
        // Comes before the CRC test, so a misplaced chunk is reported as misplaced even when its
        // CRC is wrong too.
        if (!hasIhdr && name != "IHDR" && (critical || knownAncillary(type)))
            return refuse(problem, "its " + name + " chunk comes before IHDR");
        // An ancillary chunk with a wrong CRC does not end the reading; tRNS looks at crcRight
        // itself.
        if (!crcRight && critical)
            return refuse(problem, "the " + name + " chunk's CRC is wrong");
        if (name == "IHDR") {
            if (hasIhdr)
                return refuse(problem, "it has a second IHDR chunk");
            if (size != 13)
                return refuse(problem, "its IHDR chunk is not of 13 bytes");
            hasIhdr = true;
            if (!readIhdr(data, header, problem))
                return false;
        } else if (name == "IEND") {
            return refuse(problem, "it ends (IEND) before its image data (IDAT)");
        } else if (name == "PLTE") {
            if (hasPlte)
                return refuse(problem, "it has a second palette (PLTE)");
            // Set even when readPlte ignores the palette, so a second PLTE is refused in a grey
            // image as well.
            hasPlte = true;
            if (!readPlte(data, size, header, problem))
                return false;
        } else if (name == "tRNS") {
            if (!hasTrns && crcRight) {
                readTrns(data, size, hasPlte, header);
                // Set only once something was kept, so a later tRNS still gets its turn after one
                // that did not fit.
                hasTrns = header.hasKey || header.alphaCount > 0;
            }
        } else if (critical) {
            return refuse(problem, "it has a critical chunk " + name + " that PNG does not define");
        }
    }
}

bool imageDataCrcsRight(const uint8_t *bytes, size_t length, std::string &problem)
{
    bool inImageData = false;
    // Needs at least the signature's 8 bytes, or length - at would wrap; a file that readPngHeader
    // accepted has them.
    for (size_t at = sizeof kSignature; length - at >= 12;) {
        const uint32_t size = get32(bytes + at);
        const uint8_t *type = bytes + at + 4;
        const bool idat = std::memcmp(type, "IDAT", 4) == 0;
        // The first other chunk after an IDAT ends the run, and an IDAT beyond it is not checked.
        if (inImageData && !idat)
            return true;
        // A chunk cut short is the decoder's to refuse, as libpng refuses it.
        if (size > length - at - 12)
            return true;
        if (idat && crcOf(type, 4 + size) != get32(bytes + at + 8 + size))
            return refuse(problem, "IDAT: CRC error");
        inImageData = inImageData || idat;
        at += 12 + size;
    }
    return true;
}
