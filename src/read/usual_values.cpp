// SPDX-License-Identifier: MIT
#include "read/usual_values.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Reversal distributes over the two hex digits of a byte, so each digit has
// a table of its own: kHighDigit gives the first digit's bits (the value's
// bits 4-7) reversed, kLowDigit the second's. A byte that is no hex digit
// has bit 8 set in both, so one test checks any number of digits.
struct DigitBits {
    uint16_t value[256];
};

constexpr uint32_t kNotHex = 0x100;

constexpr uint32_t reverse8(uint32_t v)
{
    uint32_t r = 0;
    for (uint32_t bit = 0; bit < 8; ++bit)
        r |= ((v >> bit) & 1u) << (7 - bit);
    return r;
}

constexpr uint32_t hexValue(uint32_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
        return (c | 0x20) - 'a' + 10;
    return 16;
}

constexpr DigitBits makeDigitBits(uint32_t shift)
{
    DigitBits table{};
    for (uint32_t c = 0; c < 256; ++c) {
        const uint32_t digit = hexValue(c);
        table.value[c] = static_cast<uint16_t>(digit < 16 ? reverse8(digit << shift) : kNotHex);
    }
    return table;
}

constexpr DigitBits kHighDigit = makeDigitBits(4);
constexpr DigitBits kLowDigit = makeDigitBits(0);

// Two hex digits as one reversed byte, with kNotHex set when either is none.
uint32_t reversedPair(const unsigned char *digits)
{
    return kHighDigit.value[digits[0]] | kLowDigit.value[digits[1]];
}

// "0x" or "0X" at text, and a comma at text + commaAt.
bool framed(const unsigned char *text, int32_t commaAt)
{
    return text[0] == '0' && (text[1] | 0x20) == 'x' && text[commaAt] == ',';
}

// The eight bytes at text as one little-endian word (one load where the
// processor is little-endian).
uint64_t wordAt(const unsigned char *text)
{
    uint64_t word;
    memcpy(&word, text, sizeof word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

// Whether the word holds "0x" or "0X" at bytes 0-1 and ", " at bytes
// commaAt and commaAt + 1: the frame of a spaced value.
bool spacedFramed(uint64_t word, int32_t commaAt)
{
    const uint64_t commaBlank = uint64_t{','} | uint64_t{' '} << 8;
    const uint64_t mask = 0xFFFFu | uint64_t{0xFFFF} << (8 * commaAt);
    const uint64_t frame = uint64_t{'0'} | uint64_t{'x'} << 8 | commaBlank << (8 * commaAt);
    return ((word | 0x2000u) & mask) == frame;
}

#if defined(__SSE2__)

// Whether the sixteen bytes at text hold, at the positions in frameBits,
// the bytes of pattern once those marked in lowerCase are lower-cased.
bool framedBlock(const unsigned char *text, __m128i lowerCase, __m128i pattern, uint32_t frameBits)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    const __m128i same = _mm_cmpeq_epi8(_mm_or_si128(bytes, lowerCase), pattern);
    return (static_cast<uint32_t>(_mm_movemask_epi8(same)) & frameBits) == frameBits;
}

#endif

} // namespace

const char *xbmReadUsualRun8(const char *text, int32_t length, uint8_t *row, int32_t *c, int32_t rowBytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    int32_t at = *c;
    // No more values than the line's length holds, nor than the row takes.
    const int32_t room = rowBytes - at;
    const int32_t fit = length / kUsualLength8;
    const int32_t end = at + (fit < room ? fit : room);
#if defined(__SSE2__)
    // Three values, "0xNN,0xNN,0xNN,", in one sixteen-byte look.
    const __m128i lowerCase = _mm_setr_epi8(0, 0x20, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0x20, 0, 0, 0, 0);
    const __m128i pattern = _mm_setr_epi8('0', 'x', 0, 0, ',', '0', 'x', 0, 0, ',', '0', 'x', 0, 0, ',', 0);
    constexpr uint32_t kFrame = 0x4E73; // bytes 0, 1, 4, 5, 6, 9, 10, 11, 14
    while (end - at >= 3 && framedBlock(p, lowerCase, pattern, kFrame)) {
        const uint32_t b0 = reversedPair(p + 2);
        const uint32_t b1 = reversedPair(p + 7);
        const uint32_t b2 = reversedPair(p + 12);
        if ((b0 | b1 | b2) >= kNotHex)
            break;
        row[at] = static_cast<uint8_t>(b0);
        row[at + 1] = static_cast<uint8_t>(b1);
        row[at + 2] = static_cast<uint8_t>(b2);
        at += 3;
        p += 15;
    }
#endif
    while (at < end && framed(p, 4)) {
        const uint32_t bits = reversedPair(p + 2);
        if (bits >= kNotHex)
            break;
        row[at++] = static_cast<uint8_t>(bits);
        p += 5;
    }
    *c = at;
    return reinterpret_cast<const char *>(p);
}

const char *xbmReadUsualRun16(const char *text, int32_t length, uint8_t *row, int32_t *c, int32_t rowBytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    int32_t at = *c;
    // Values are counted in row bytes, two each. The last value of a row of
    // odd length gives only one, which only the byte-wise loop reads.
    const int32_t room = rowBytes - at;
    const int32_t fit = 2 * (length / kUsualLength16);
    const int32_t end = at + (fit < room ? fit : room);
#if defined(__SSE2__)
    const int32_t wholeEnd = at + (fit < room ? fit : room - room % 2);
    // Two values, "0xNNNN,0xNNNN,", in one sixteen-byte look.
    const __m128i lowerCase = _mm_setr_epi8(0, 0x20, 0, 0, 0, 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0);
    const __m128i pattern = _mm_setr_epi8('0', 'x', 0, 0, 0, 0, ',', '0', 'x', 0, 0, 0, 0, ',', 0, 0);
    constexpr uint32_t kFrame = 0x21C3; // bytes 0, 1, 6, 7, 8, 13
    while (wholeEnd - at >= 4 && framedBlock(p, lowerCase, pattern, kFrame)) {
        const uint32_t low0 = reversedPair(p + 4);
        const uint32_t high0 = reversedPair(p + 2);
        const uint32_t low1 = reversedPair(p + 11);
        const uint32_t high1 = reversedPair(p + 9);
        if ((low0 | high0 | low1 | high1) >= kNotHex)
            break;
        row[at] = static_cast<uint8_t>(low0);
        row[at + 1] = static_cast<uint8_t>(high0);
        row[at + 2] = static_cast<uint8_t>(low1);
        row[at + 3] = static_cast<uint8_t>(high1);
        at += 4;
        p += 14;
    }
#endif
    while (at < end && framed(p, 6)) {
        const uint32_t low = reversedPair(p + 4);
        const uint32_t high = reversedPair(p + 2);
        if ((low | high) >= kNotHex)
            break;
        row[at] = static_cast<uint8_t>(low);
        if (at + 1 < rowBytes)
            row[at + 1] = static_cast<uint8_t>(high);
        at += 2;
        p += 7;
    }
    *c = at;
    return reinterpret_cast<const char *>(p);
}

namespace {

// The spaced run of 8-bit or 16-bit values: a 16-bit value gives the byte
// of its last two digits, then, within rowBytes, the byte of its first two.
template <bool kSixteenBit>
const char *spacedRun(const char *text, int32_t length, uint8_t *row, int32_t *c, int32_t rowBytes)
{
    constexpr int32_t kLength = kSixteenBit ? kSpacedLength16 : kSpacedLength8;
    constexpr int32_t kCommaAt = kLength - 2;
    constexpr int32_t kBytes = kSixteenBit ? 2 : 1;
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *afterComma = p;
    int32_t at = *c;
    const int32_t room = rowBytes - at;
    const int32_t fit = kBytes * (length / kLength);
    const int32_t end = at + (fit < room ? fit : room);
    // Each look reads the value's bytes and two more, which lie before the
    // NUL or in the readable bytes past it.
    while (at < end && spacedFramed(wordAt(p), kCommaAt)) {
        const uint32_t low = reversedPair(p + kCommaAt - 2);
        const uint32_t high = kSixteenBit ? reversedPair(p + 2) : 0;
        if ((low | high) >= kNotHex)
            break;
        row[at] = static_cast<uint8_t>(low);
        if (kSixteenBit && at + 1 < rowBytes)
            row[at + 1] = static_cast<uint8_t>(high);
        at += kBytes;
        afterComma = p + kCommaAt + 1;
        p += kLength;
    }
    *c = at;
    return reinterpret_cast<const char *>(afterComma);
}

} // namespace

const char *xbmReadSpacedRun8(const char *text, int32_t length, uint8_t *row, int32_t *c, int32_t rowBytes)
{
    return spacedRun<false>(text, length, row, c, rowBytes);
}

const char *xbmReadSpacedRun16(const char *text, int32_t length, uint8_t *row, int32_t *c, int32_t rowBytes)
{
    return spacedRun<true>(text, length, row, c, rowBytes);
}
