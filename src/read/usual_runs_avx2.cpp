// SPDX-License-Identifier: MIT
#include <string.h>

#include "common/processor_features.h"
#include "common/xbm_status.h"
#include "host/host_kernel.h"
#include "read/line_scan.h"
#include "read/run_vectors.h"
#include "read/usual_lines.h"
#include "read/usual_values.h"
#include "read/xbm_read.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace {

// A block is 32 bytes of text in two 16-byte lanes, each holding three
// 8-bit values (15 bytes) or two 16-bit values (14 bytes); a pair is two
// blocks. Every byte is checked against the class its place in a value
// needs, and the hex digits become reversed bytes, all by in-lane shuffles.
//
// Classes go by the two nibbles of a byte: a byte is in a class when the
// entries of both its high and its low nibble hold the class's bit. The
// high nibbles of bytes from 0x80 up have no entries, so those are in none.
constexpr uint8_t kDigit = 0x01;  // 0-9
constexpr uint8_t kZero = 0x02;   // 0
constexpr uint8_t kEx = 0x04;     // x X
constexpr uint8_t kComma = 0x08;  // ,
constexpr uint8_t kLetter = 0x80; // a-f A-F: the top bit, which picks a blend
constexpr uint8_t kHex = kDigit | kLetter;

constexpr int32_t kLane8 = 3 * kUsualLength8; // text bytes in a lane
constexpr int32_t kLane16 = 2 * kUsualLength16;
constexpr int32_t kBlock8 = 6; // values in a block
constexpr int32_t kBlock16 = 4;
constexpr uint32_t kUsed8 = 0x7FFF7FFF; // the bytes of a block that are text
constexpr uint32_t kUsed16 = 0x3FFF3FFF;
// The line reader's chunk: its buffer less the NUL.
constexpr int32_t kChunk = XBM_LINE_BUFFER_SIZE - 1;

// Each table holds its 16 bytes once for each lane.
struct BlockTables {
    uint8_t highClass[32];
    uint8_t lowClass[32];
    uint8_t reversedDigit[32];  // by the low nibble of 0-9: the digit's 4 bits reversed
    uint8_t reversedLetter[32]; // by the low nibble of a-f or A-F: the same
    uint8_t expected8[32];      // the class each text byte must be in
    uint8_t expected16[32];
    // Which text bytes make output byte k of a lane: word k takes the
    // pair's first digit, then its second; 0x80 takes none. The words of a
    // pair's two blocks pack into one lane, the first block's before the
    // second's, and the lanes then join by an or, so their outputs must not
    // meet: gather8 puts a lane's three outputs at 0-2 and 3-5,
    // gather8First at 2-4 and 5-7 (a pair's output starts at byte 2), and
    // gather16 its four at 0-3 and 4-7.
    uint8_t gather8[32];
    uint8_t gather8First[32];
    uint8_t gather16[32];
    // The weights that join a word's two reversed digits into a byte.
    uint8_t joinWeights[32];
    // 0x0F in every byte: loaded like the others, which costs one
    // instruction where making it costs three.
    uint8_t lowNibble[32];
};

constexpr uint32_t reverse4(uint32_t v)
{
    return ((v & 1) << 3) | ((v & 2) << 1) | ((v & 4) >> 1) | ((v & 8) >> 3);
}

constexpr BlockTables makeBlockTables()
{
    constexpr uint8_t kValue8[kUsualLength8] = {kZero, kEx, kHex, kHex, kComma};
    constexpr uint8_t kValue16[kUsualLength16] = {kZero, kEx, kHex, kHex, kHex, kHex, kComma};
    BlockTables t{};
    for (int32_t lane = 0; lane < 2; ++lane) {
        uint8_t *high = t.highClass + 16 * lane;
        high[0x2] = kComma;
        high[0x3] = kDigit | kZero;
        high[0x4] = kLetter;
        high[0x5] = kEx;
        high[0x6] = kLetter;
        high[0x7] = kEx;
        uint8_t *low = t.lowClass + 16 * lane;
        for (int32_t n = 0; n <= 9; ++n)
            low[n] = kDigit;
        for (int32_t n = 1; n <= 6; ++n)
            low[n] |= kLetter;
        low[0x0] |= kZero;
        low[0x8] |= kEx;
        low[0xC] = kComma;

        for (int32_t j = 0; j < 16; ++j) {
            const int32_t at = 16 * lane + j;
            t.reversedDigit[at] = static_cast<uint8_t>(reverse4(static_cast<uint32_t>(j)));
            t.reversedLetter[at] = static_cast<uint8_t>(reverse4(static_cast<uint32_t>(j + 9) & 15));
            t.expected8[at] = j < kLane8 ? kValue8[j % kUsualLength8] : 0;
            t.expected16[at] = j < kLane16 ? kValue16[j % kUsualLength16] : 0;
            t.gather8[at] = t.gather8First[at] = t.gather16[at] = 0x80;
            t.joinWeights[at] = j % 2 == 0 ? 1 : 16;
            t.lowNibble[at] = 0x0F;
        }
        // 8-bit: value v's digits stand at 5v + 2 and 5v + 3.
        for (int32_t v = 0; v < 3; ++v) {
            const int32_t word = 3 * lane + v;
            t.gather8[16 * lane + 2 * word] = static_cast<uint8_t>(5 * v + 2);
            t.gather8[16 * lane + 2 * word + 1] = static_cast<uint8_t>(5 * v + 3);
            t.gather8First[16 * lane + 2 * (word + 2)] = static_cast<uint8_t>(5 * v + 2);
            t.gather8First[16 * lane + 2 * (word + 2) + 1] = static_cast<uint8_t>(5 * v + 3);
        }
        // 16-bit: value v gives its low byte (digits 7v + 4, 7v + 5), then
        // its high byte (digits 7v + 2, 7v + 3).
        for (int32_t v = 0; v < 2; ++v) {
            for (int32_t half = 0; half < 2; ++half) {
                const int32_t word = 4 * lane + 2 * v + half;
                const int32_t first = 7 * v + (half == 0 ? 4 : 2);
                t.gather16[16 * lane + 2 * word] = static_cast<uint8_t>(first);
                t.gather16[16 * lane + 2 * word + 1] = static_cast<uint8_t>(first + 1);
            }
        }
    }
    return t;
}

constexpr BlockTables kTables = makeBlockTables();

__attribute__((target("avx2"))) inline __m256i loadTable(const uint8_t *table)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(table));
}

// The reading of one run: its text, where its output bytes go, and the
// tables, loaded once for the run.
struct WideRun {
    const char *text;
    uint8_t *out;
    __m256i nibble;
    __m256i highClass;
    __m256i lowClass;
    __m256i reversedDigit;
    __m256i reversedLetter;
    __m256i joinWeights;
    __m256i expected;
    __m256i gather;
    __m256i gatherFirst;
};

__attribute__((target("avx2"))) inline WideRun startRun(const char *text, uint8_t *out,
                                                        const uint8_t *expected, const uint8_t *gather,
                                                        const uint8_t *gatherFirst)
{
    return WideRun{text,
                   out,
                   loadTable(kTables.lowNibble),
                   loadTable(kTables.highClass),
                   loadTable(kTables.lowClass),
                   loadTable(kTables.reversedDigit),
                   loadTable(kTables.reversedLetter),
                   loadTable(kTables.joinWeights),
                   loadTable(expected),
                   loadTable(gather),
                   loadTable(gatherFirst)};
}

// One block's text, with the classes and low nibbles of its bytes.
struct Block {
    __m256i classes;
    __m256i low;
};

__attribute__((target("avx2"))) inline Block loadBlock(const WideRun &run, const char *text,
                                                       int32_t laneBytes)
{
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + laneBytes));
    const __m256i bytes = _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
    Block block;
    block.low = _mm256_and_si256(bytes, run.nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), run.nibble);
    block.classes = _mm256_and_si256(_mm256_shuffle_epi8(run.highClass, high),
                                     _mm256_shuffle_epi8(run.lowClass, block.low));
    return block;
}

// 0xFF for each byte that is not of the class its place needs.
__attribute__((target("avx2"))) inline __m256i misfits(const WideRun &run, const Block &block)
{
    return _mm256_cmpeq_epi8(_mm256_and_si256(block.classes, run.expected), _mm256_setzero_si256());
}

// The words of the block's output bytes, as gather places them. A digit's
// value is its low nibble, plus 9 for a letter: one table for each, and the
// letter class's top bit picks between them. Reversal swaps the digits: the
// first gives the output's low nibble.
__attribute__((target("avx2"))) inline __m256i outputWords(const WideRun &run, const Block &block,
                                                           const __m256i &gather)
{
    const __m256i digitLow = _mm256_shuffle_epi8(block.low, gather);
    const __m256i digitClass = _mm256_shuffle_epi8(block.classes, gather);
    const __m256i reversed =
        _mm256_blendv_epi8(_mm256_shuffle_epi8(run.reversedDigit, digitLow),
                           _mm256_shuffle_epi8(run.reversedLetter, digitLow), digitClass);
    return _mm256_maddubs_epi16(reversed, run.joinWeights);
}

// Packs the words of two blocks (the second may be the first again) and
// joins the lanes.
__attribute__((target("avx2"))) inline __m128i outputBytes(const __m256i &first, const __m256i &second)
{
    const __m256i packed = _mm256_packus_epi16(first, second);
    return _mm_or_si128(_mm256_castsi256_si128(packed), _mm256_extracti128_si256(packed, 1));
}

__attribute__((target("avx2"))) inline bool readPair8(const WideRun &run, int32_t value)
{
    const char *text = run.text + kUsualLength8 * value;
    const Block first = loadBlock(run, text, kLane8);
    const Block second = loadBlock(run, text + 2 * kLane8, kLane8);
    const __m256i bad = _mm256_or_si256(misfits(run, first), misfits(run, second));
    if ((static_cast<uint32_t>(_mm256_movemask_epi8(bad)) & kUsed8) != 0)
        return false;
    const __m128i bytes =
        outputBytes(outputWords(run, first, run.gatherFirst), outputWords(run, second, run.gather));
    // Bytes 2 to 13.
    const __m128i shifted = _mm_srli_si128(bytes, 2);
    const auto tail = static_cast<uint32_t>(_mm_extract_epi32(shifted, 2));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(run.out + value), shifted);
    memcpy(run.out + value + 8, &tail, sizeof tail);
    return true;
}

__attribute__((target("avx2"))) inline bool readBlock8(const WideRun &run, int32_t value)
{
    const Block block = loadBlock(run, run.text + kUsualLength8 * value, kLane8);
    if ((static_cast<uint32_t>(_mm256_movemask_epi8(misfits(run, block))) & kUsed8) != 0)
        return false;
    const __m256i words = outputWords(run, block, run.gather);
    const __m128i bytes = outputBytes(words, words);
    const auto head = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
    const auto tail = static_cast<uint16_t>(_mm_extract_epi16(bytes, 2));
    memcpy(run.out + value, &head, sizeof head);
    memcpy(run.out + value + 4, &tail, sizeof tail);
    return true;
}

__attribute__((target("avx2"))) inline bool readPair16(const WideRun &run, int32_t value)
{
    const char *text = run.text + kUsualLength16 * value;
    const Block first = loadBlock(run, text, kLane16);
    const Block second = loadBlock(run, text + 2 * kLane16, kLane16);
    const __m256i bad = _mm256_or_si256(misfits(run, first), misfits(run, second));
    if ((static_cast<uint32_t>(_mm256_movemask_epi8(bad)) & kUsed16) != 0)
        return false;
    const __m128i bytes =
        outputBytes(outputWords(run, first, run.gather), outputWords(run, second, run.gather));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(run.out + 2 * value), bytes);
    return true;
}

__attribute__((target("avx2"))) inline bool readBlock16(const WideRun &run, int32_t value)
{
    const Block block = loadBlock(run, run.text + kUsualLength16 * value, kLane16);
    if ((static_cast<uint32_t>(_mm256_movemask_epi8(misfits(run, block))) & kUsed16) != 0)
        return false;
    const __m256i words = outputWords(run, block, run.gather);
    _mm_storel_epi64(reinterpret_cast<__m128i *>(run.out + 2 * value), outputBytes(words, words));
    return true;
}

// Reads count values, count at least one block: pairs while they last,
// then a block, and a last block that ends with the last value and so may
// take some before it a second time. Returns how many were read; a pair or
// block that holds other text ends the reading before it.
template <int32_t kBlock, bool (*readPair)(const WideRun &, int32_t),
          bool (*readBlock)(const WideRun &, int32_t)>
__attribute__((target("avx2"))) inline int32_t readBlocks(const WideRun &run, int32_t count)
{
    int32_t done = 0;
    for (; count - done >= 2 * kBlock; done += 2 * kBlock)
        if (!readPair(run, done))
            return done;
    if (count - done > kBlock) {
        if (!readBlock(run, done))
            return done;
        done += kBlock;
    }
    if (done < count && readBlock(run, count - kBlock))
        done = count;
    return done;
}

} // namespace

namespace {

__attribute__((target("avx2"), always_inline)) inline const char *
wideRun8(const char *text, int32_t length, uint8_t *row, int32_t *c, int32_t rowBytes)
{
    const int32_t room = rowBytes - *c;
    const int32_t fit = length / kUsualLength8;
    const int32_t count = fit < room ? fit : room;
    int32_t done = 0;
    if (count >= kBlock8) {
        const WideRun run =
            startRun(text, row + *c, kTables.expected8, kTables.gather8, kTables.gather8First);
        done = readBlocks<kBlock8, readPair8, readBlock8>(run, count);
    }
    *c += done;
    const char *after = text + kUsualLength8 * done;
    if (done == count)
        return after;
    // Text a block could not take: the narrow way goes on value by value.
    return xbmReadUsualRun8(after, length - kUsualLength8 * done, row, c, rowBytes);
}

__attribute__((target("avx2"), always_inline)) inline const char *
wideRun16(const char *text, int32_t length, uint8_t *row, int32_t *c, int32_t rowBytes)
{
    // The vectors take values whose two bytes both fit in the row; the
    // narrow way reads the last value of a row of odd length.
    const int32_t room = (rowBytes - *c) / 2;
    const int32_t fit = length / kUsualLength16;
    const int32_t count = fit < room ? fit : room;
    int32_t done = 0;
    if (count >= kBlock16) {
        const WideRun run = startRun(text, row + *c, kTables.expected16, kTables.gather16, kTables.gather16);
        done = readBlocks<kBlock16, readPair16, readBlock16>(run, count);
    }
    *c += 2 * done;
    const char *after = text + kUsualLength16 * done;
    if (done == count && *c + 1 != rowBytes)
        return after;
    return xbmReadUsualRun16(after, length - kUsualLength16 * done, row, c, rowBytes);
}

// Bytes the line reader needs a look at: below 0x20 or from 0x7F up. Adding
// 0x60 takes the printable 0x20-0x7E to -128..-34 as signed bytes and every
// other byte above that.
__attribute__((target("avx2"))) inline uint32_t specialBits(const char *text)
{
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text));
    const __m256i moved = _mm256_add_epi8(bytes, _mm256_set1_epi8(0x60));
    return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(moved, _mm256_set1_epi8(-34))));
}

// The usual line, text then a line end, with no tab, control byte or blank
// line ahead: its length, found 32 bytes at a time and only as far as the
// line end, and in *textAt the index of its first text byte (spaces stand
// before it). -1 for any other line, which xbmScanLine then reads. The
// buffer's NUL at kChunk stops the search.
__attribute__((target("avx2"))) inline int32_t usualLineLength(const char *text, int32_t got, int32_t *textAt)
{
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text));
    // Bytes above the space, as signed bytes: text, if the line's end comes
    // after the first of them.
    const auto textBits =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(first, _mm256_set1_epi8(' '))));
    const __m256i moved = _mm256_add_epi8(first, _mm256_set1_epi8(0x60));
    auto special =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(moved, _mm256_set1_epi8(-34))));
    // The NUL at kChunk is special: the search ends there at the latest.
    int32_t at = 0;
    while (special == 0) {
        at += 32;
        special = specialBits(text + at);
    }
    const int32_t end = at + __builtin_ctz(special);
    if (end >= got || textBits == 0 || __builtin_ctz(textBits) >= end ||
        (text[end] != '\n' && text[end] != '\r'))
        return -1;
    *textAt = __builtin_ctz(textBits);
    return end;
}

} // namespace

__attribute__((target("avx2"))) const char *xbmReadUsualRunWide8(const char *text, int32_t length,
                                                                 uint8_t *row, int32_t *c, int32_t rowBytes)
{
    return wideRun8(text, length, row, c, rowBytes);
}

__attribute__((target("avx2"))) const char *xbmReadUsualRunWide16(const char *text, int32_t length,
                                                                  uint8_t *row, int32_t *c, int32_t rowBytes)
{
    return wideRun16(text, length, row, c, rowBytes);
}

namespace {

// The run of usual values at text, as the row reader reads it: the wide way
// when the line is long enough for it to pay. c is a copy, so that the
// caller's own count stays in a register across the kernel calls.
template <bool kSixteenBit>
__attribute__((target("avx2"), always_inline)) inline const char *
usualRun(const char *text, int32_t length, uint8_t *row, int32_t *c, int32_t rowBytes)
{
    int32_t at = *c;
    const char *after;
    if (length < kWideRunLength)
        after = kSixteenBit ? xbmReadUsualRun16(text, length, row, &at, rowBytes)
                            : xbmReadUsualRun8(text, length, row, &at, rowBytes);
    else
        after = kSixteenBit ? wideRun16(text, length, row, &at, rowBytes)
                            : wideRun8(text, length, row, &at, rowBytes);
    *c = at;
    return after;
}

// count usual values (at least a block's worth) read in blocks into out, as
// wideRun8 and wideRun16 read them; how many proved usual.
template <bool kSixteenBit>
__attribute__((target("avx2"), always_inline)) inline int32_t valueBlocks(const char *text, int32_t count,
                                                                          uint8_t *out)
{
    if constexpr (kSixteenBit) {
        const WideRun run = startRun(text, out, kTables.expected16, kTables.gather16, kTables.gather16);
        return readBlocks<kBlock16, readPair16, readBlock16>(run, count);
    } else {
        const WideRun run = startRun(text, out, kTables.expected8, kTables.gather8, kTables.gather8First);
        return readBlocks<kBlock8, readPair8, readBlock8>(run, count);
    }
}

// Whether the count bytes at text are all spaces (count below 32).
__attribute__((target("avx2"))) inline bool allBlanks(const char *text, int32_t count)
{
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(text));
    const auto blanks =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' '))));
    const uint32_t wanted = (1u << count) - 1;
    return (blanks & wanted) == wanted;
}

// xbmReadUsualLinesWide for one kind of value, on copies of the caller's
// state that are written back once.
template <bool kSixteenBit>
__attribute__((target("avx2"), always_inline)) inline int32_t
usualLines(int32_t handle, XbmRowLine *lineOut, uint8_t *row, int32_t *cOut, int32_t rowBytes,
           bool *commaAfterLast)
{
    constexpr int32_t kUsualLength = kSixteenBit ? kUsualLength16 : kUsualLength8;
    XbmRowLine line = *lineOut;
    char *text = line.text;
    int32_t c = *cOut;
    bool comma = *commaAfterLast;
    constexpr int32_t kBlock = kSixteenBit ? kBlock16 : kBlock8;
    constexpr int32_t kValueBytes = kSixteenBit ? 2 : 1;
    int32_t status = FLT_SUCCESS;
    // The shape of the last usual line: where its values began and how many
    // there were (none: no such line). Lines of one file are mostly alike.
    int32_t lastTextAt = 0;
    int32_t lastCount = 0;
    do {
        // xbmReadLine's calls: the position, a chunk, the seek to the line's
        // end.
        text[kChunk] = '\0';
        const int32_t start = hostSeek(handle, 0, HOST_SEEK_CUR);
        if (start < 0) {
            status = FLT_ERR_SEEK;
            break;
        }
        const int32_t got = hostRead(handle, text, static_cast<uint32_t>(kChunk));
        if (got <= 0 || got > kChunk) {
            status = got == 0 ? FLT_ERR_BAD_CONTENT : FLT_ERR_READ;
            break;
        }
        // A line of the last one's shape: blanks, values up to a line end at
        // the same place, all the row still takes. Once the values prove
        // usual, no byte before that line end is special, so the end is the
        // line's: its search is spared.
        const int32_t lastEnd = lastTextAt + lastCount * kUsualLength;
        if (lastCount > 0 && lastEnd < got && (text[lastEnd] == '\n' || text[lastEnd] == '\r')) {
            const int32_t count = lastCount;
            if (count * kValueBytes <= rowBytes - c && allBlanks(text, lastTextAt) &&
                valueBlocks<kSixteenBit>(text + lastTextAt, count, row + c) == count) {
                text[lastEnd] = '\0';
                const int64_t next = static_cast<int64_t>(start) + lastEnd + 1;
                if (next > INT32_MAX || hostSeek(handle, static_cast<int32_t>(next), HOST_SEEK_SET) < 0) {
                    status = FLT_ERR_SEEK;
                    break;
                }
                c += count * kValueBytes;
                comma = true;
                line.start = start;
                line.end = text + lastEnd;
                line.at = line.end;
                line.needLine = true;
                continue;
            }
        }
        lastCount = 0;
        int32_t textAt = 0;
        XbmLineSpan span{start, usualLineLength(text, got, &textAt)};
        int32_t consumed = span.length + 1;
        if (span.length >= 0) {
            text[span.length] = '\0';
        } else {
            status = xbmScanLine(text, got, kChunk, &span, &consumed);
            if (status != FLT_SUCCESS)
                break;
        }
        const int64_t next = static_cast<int64_t>(start) + consumed;
        if (next > INT32_MAX || hostSeek(handle, static_cast<int32_t>(next), HOST_SEEK_SET) < 0) {
            status = FLT_ERR_SEEK;
            break;
        }

        line.start = start;
        line.end = text + span.length;
        const char *p = text + textAt;
        while (*p == ' ')
            ++p;
        line.at = p;
        line.needLine = *p == '\0';
        if (line.needLine)
            continue;
        // Anything but a run of usual values is the row reader's.
        if (*p != '0' || p[kUsualLength] != '0')
            break;
        const char *after = usualRun<kSixteenBit>(p, static_cast<int32_t>(line.end - p), row, &c, rowBytes);
        if (after == p)
            break;
        comma = true;
        line.at = after;
        line.needLine = after == line.end;
        // A line of usual values only, its values a whole number of them.
        if (line.needLine && span.length >= 0 && textAt < 32 && (span.length - textAt) % kUsualLength == 0 &&
            (span.length - textAt) / kUsualLength >= kBlock) {
            lastTextAt = textAt;
            lastCount = (span.length - textAt) / kUsualLength;
        }
    } while (line.needLine && c < rowBytes);
    *lineOut = line;
    *cOut = c;
    *commaAfterLast = comma;
    return status;
}

} // namespace

__attribute__((target("avx2"))) int32_t xbmReadUsualLinesWide(int32_t handle, XbmRowLine *line, uint8_t *row,
                                                              int32_t *c, int32_t rowBytes, bool sixteenBit,
                                                              bool *commaAfterLast)
{
    return sixteenBit ? usualLines<true>(handle, line, row, c, rowBytes, commaAfterLast)
                      : usualLines<false>(handle, line, row, c, rowBytes, commaAfterLast);
}

XbmRunVectors xbmWidestRunVectors()
{
    return xbmProcessorHasAvx2() ? XbmRunVectors::wide : XbmRunVectors::narrow;
}

#else

const char *xbmReadUsualRunWide8(const char *text, int32_t length, uint8_t *row, int32_t *c, int32_t rowBytes)
{
    return xbmReadUsualRun8(text, length, row, c, rowBytes);
}

const char *xbmReadUsualRunWide16(const char *text, int32_t length, uint8_t *row, int32_t *c,
                                  int32_t rowBytes)
{
    return xbmReadUsualRun16(text, length, row, c, rowBytes);
}

// Without AVX2 the row reader takes every line itself: this reads one.
int32_t xbmReadUsualLinesWide(int32_t handle, XbmRowLine *line, uint8_t *, int32_t *, int32_t, bool, bool *)
{
    XbmLineSpan span{};
    const int32_t status = xbmReadLineSpan(handle, line->text, XBM_LINE_BUFFER_SIZE, &span);
    if (status != FLT_SUCCESS)
        return status;
    line->start = span.start;
    line->end = line->text + span.length;
    line->at = line->text;
    line->needLine = false;
    return FLT_SUCCESS;
}

XbmRunVectors xbmWidestRunVectors()
{
    return XbmRunVectors::narrow;
}

#endif
