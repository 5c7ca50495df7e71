// SPDX-License-Identifier: MIT
#include <string.h>

#include "common/xbm_status.h"
#include "host/host_kernel.h"
#include "read/line_scan.h"
#include "read/xbm_read.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Text bytes are 0x20-0x7E; everything else (tab, line ends, control and
// high bytes) needs a look of its own. findSpecial returns the index of the
// first such byte at or after from and below got, or got. The buffer holds
// size bytes, of which the first got came from the file.
int32_t findSpecialByByte(const char *text, int32_t from, int32_t got)
{
    for (int32_t i = from; i < got; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte > 0x7E)
            return i;
    }
    return got;
}

#if defined(__SSE2__)

// Sixteen bytes at a time: a byte is special when it is below 0x20 as a
// signed byte (which takes in 0x80-0xFF) or is 0x7F. The last few bytes
// take one more look, moved back to end at size when it would pass it, with
// the bits of bytes before from or from got on dropped.
uint32_t specialBits(const char *text)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    const __m128i special =
        _mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)));
    return static_cast<uint32_t>(_mm_movemask_epi8(special));
}

int32_t findSpecial(const char *text, int32_t from, int32_t got, int32_t size)
{
    int32_t i = from;
    // Two looks a round: most lines are shorter than 96 bytes.
    for (; got - i >= 32; i += 32) {
        const uint32_t mask = specialBits(text + i) | specialBits(text + i + 16) << 16;
        if (mask != 0)
            return i + __builtin_ctz(mask);
    }
    if (got - i >= 16) {
        const uint32_t mask = specialBits(text + i);
        if (mask != 0)
            return i + __builtin_ctz(mask);
        i += 16;
    }
    if (i < got && size >= 16) {
        const int32_t at = i <= size - 16 ? i : size - 16;
        const uint32_t mask = specialBits(text + at) >> (i - at) & ((1u << (got - i)) - 1);
        return mask != 0 ? i + __builtin_ctz(mask) : got;
    }
    return findSpecialByByte(text, i, got);
}

#else

// Whether all eight bytes at text lie in 0x20-0x7E: no byte below 0x20
// (subtracting 0x20 borrows into its top bit) and none above 0x7E (adding 1
// carries into its top bit, or the top bit is already set). A borrow or
// carry can only flag a byte above a byte that is flagged anyway.
bool allPrintable(const char *text)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kTops = 0x8080808080808080ull;
    uint64_t word;
    memcpy(&word, text, sizeof word);
    const uint64_t control = (word - 0x20 * kOnes) & ~word;
    const uint64_t high = (word + kOnes) | word;
    return ((control | high) & kTops) == 0;
}

int32_t findSpecial(const char *text, int32_t from, int32_t got, int32_t /* size */)
{
    int32_t i = from;
    while (got - i >= 8 && allPrintable(text + i))
        i += 8;
    return findSpecialByByte(text, i, got);
}

#endif

} // namespace

namespace {

// xbmScanLine, which xbmReadLineSpan takes inline.
inline int32_t scanLine(char *buffer, int32_t got, int32_t chunk, XbmLineSpan *span, int32_t *consumed)
{
    const int32_t size = chunk + 1;
    // Blank bytes ahead of the text: line ends and tabs become spaces.
    int32_t i = 0;
    for (; i < got; ++i) {
        const unsigned char byte = static_cast<unsigned char>(buffer[i]);
        if (byte > ' ' && byte <= 0x7E)
            break;
        if (byte == '\r' || byte == '\n' || byte == '\t')
            buffer[i] = ' ';
        else if (byte != ' ')
            return FLT_ERR_BAD_CONTENT;
    }

    // The text: a tab becomes a space, a line end becomes the NUL and is
    // consumed, anything else outside printable ASCII is refused.
    while ((i = findSpecial(buffer, i, got, size)) < got) {
        const unsigned char byte = static_cast<unsigned char>(buffer[i]);
        if (byte == '\t') {
            buffer[i++] = ' ';
        } else if (byte == '\r' || byte == '\n') {
            buffer[i] = '\0';
            span->length = i;
            *consumed = i + 1;
            return FLT_SUCCESS;
        } else {
            return FLT_ERR_BAD_CONTENT;
        }
    }

    if (got == chunk) {
        // A full chunk without a line end: keep what ends at the last
        // comma, so that no value is split between two calls.
        int32_t lastComma = got - 1;
        while (lastComma >= 0 && buffer[lastComma] != ',')
            --lastComma;
        if (lastComma < 0)
            return FLT_ERR_BAD_CONTENT;
        buffer[lastComma + 1] = '\0';
        *consumed = lastComma + 1;
    } else {
        buffer[got] = '\0';
        *consumed = got;
    }
    span->length = *consumed;
    return FLT_SUCCESS;
}

} // namespace

int32_t xbmScanLine(char *buffer, int32_t got, int32_t chunk, XbmLineSpan *span, int32_t *consumed)
{
    return scanLine(buffer, got, chunk, span, consumed);
}

int32_t xbmReadLineSpan(int32_t handle, char *buffer, int32_t size, XbmLineSpan *span)
{
    buffer[size - 1] = '\0';
    const int32_t start = hostSeek(handle, 0, HOST_SEEK_CUR);
    if (start < 0)
        return FLT_ERR_SEEK;
    span->start = start;

    const int32_t chunk = size - 1;
    const int32_t got = hostRead(handle, buffer, static_cast<uint32_t>(chunk));
    if (got == 0)
        return FLT_ERR_BAD_CONTENT;
    if (got < 0 || got > chunk)
        return FLT_ERR_READ;

    int32_t consumed = 0;
    const int32_t status = scanLine(buffer, got, chunk, span, &consumed);
    if (status != FLT_SUCCESS)
        return status;
    const int64_t next = static_cast<int64_t>(start) + consumed;
    if (next > INT32_MAX || hostSeek(handle, static_cast<int32_t>(next), HOST_SEEK_SET) < 0)
        return FLT_ERR_SEEK;
    return FLT_SUCCESS;
}

int32_t xbmReadLine(int32_t handle, char *buffer, int32_t size, int32_t *lineStart)
{
    XbmLineSpan span{};
    const int32_t status = xbmReadLineSpan(handle, buffer, size, &span);
    *lineStart = span.start;
    return status;
}
