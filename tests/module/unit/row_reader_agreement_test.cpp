// SPDX-License-Identifier: MIT
// The row reader reads the usual "0xNN," straight from the line, sixteen
// bytes at a time or in 32-byte AVX2 blocks, and runs of "0xNN, " value by
// value without the general parser; this checks every way against
// the plain rule, value by value through xbmParseInteger, on generated text
// that mixes usual values with every way of leaving them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/xbm_status.h"
#include "memory_file.h"
#include "plain_row_reader.h"
#include "read/run_vectors.h"
#include "read/xbm_read.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What reading rows in turn from offset 0 gave: each row's status, bytes and
// the position after it, up to and including the first failure, and every
// read and seek made on the way.
struct Reading {
    std::vector<int32_t> statuses;
    std::vector<Bytes> rows;
    std::vector<int64_t> positions;
    std::vector<memkernel::FileCall> calls;
};

constexpr size_t kMaxRows = 200;

// Reads rows in turn with readOne(handle, row), which returns a status.
template <typename ReadOne> Reading readRows(const std::string &text, ReadOne readOne)
{
    Reading reading;
    const int32_t handle = memkernel::openBytes(text);
    while (reading.statuses.size() < kMaxRows) {
        Bytes row;
        const int32_t status = readOne(handle, row);
        reading.statuses.push_back(status);
        if (status != FLT_SUCCESS)
            break;
        reading.rows.push_back(row);
        reading.positions.push_back(memkernel::position(handle));
    }
    reading.calls = memkernel::stats().fileCalls;
    return reading;
}

Reading readPlain(const std::string &text, int32_t width, bool sixteenBit)
{
    return readRows(text, [&](int32_t handle, Bytes &row) {
        return plainrows::readRow(handle, xbmRowBytes(width), sixteenBit, &row);
    });
}

Reading readQuick(const std::string &text, int32_t width, bool sixteenBit, XbmRunVectors vectors)
{
    XbmHeader header{};
    header.width = width;
    const int32_t rowBytes = xbmRowBytes(width);
    return readRows(text, [&](int32_t handle, Bytes &row) {
        row.assign(static_cast<size_t>(rowBytes), 0xEE);
        return xbmReadRowWith(handle, &header, row.data(), rowBytes, sixteenBit ? 0 : 1, vectors);
    });
}

const XbmRunVectors kAllVectors[] = {XbmRunVectors::narrow, XbmRunVectors::wide};

const char *name(XbmRunVectors vectors)
{
    return vectors == XbmRunVectors::wide ? "wide" : "narrow";
}

// Every way of reading agrees with the plain reading of the text.
testing::AssertionResult allReadingsAgree(const std::string &text, int32_t width, bool sixteenBit)
{
    const Reading plain = readPlain(text, width, sixteenBit);
    for (XbmRunVectors vectors : kAllVectors) {
        const Reading quick = readQuick(text, width, sixteenBit, vectors);
        for (size_t i = 0; i < plain.statuses.size(); ++i) {
            const char *what = nullptr;
            if (i >= quick.statuses.size() || quick.statuses[i] != plain.statuses[i])
                what = "status";
            else if (i < plain.rows.size() && quick.rows[i] != plain.rows[i])
                what = "row";
            else if (i < plain.positions.size() && quick.positions[i] != plain.positions[i])
                what = "position";
            if (what == nullptr && i + 1 == plain.statuses.size() && quick.calls != plain.calls)
                what = "kernel call sequence";
            if (what != nullptr) {
                return testing::AssertionFailure()
                       << name(vectors) << " reading: the " << what << " of row " << i << " differs (width "
                       << width << (sixteenBit ? ", 16-bit" : ", 8-bit") << ") in\n"
                       << text;
            }
        }
    }
    return testing::AssertionSuccess();
}

// Array text made mostly of usual values, with the variants a fast path
// could get wrong: other digit counts, case, blanks and missing commas,
// values cut by line ends, words, comments and stray numbers. Of every 40
// pieces, usual of them are usual values on average, each ended by
// separator; the rest are spread over the variants.
std::string arrayText(std::mt19937 *random, bool sixteenBit, size_t pieces, uint32_t usual = 24,
                      const char *separator = ",")
{
    static const char *const kDigits = "0123456789abcdefABCDEF";
    // Words and comments: closed on their line, holding numbers and commas,
    // "//" to the line's end, and left open.
    static const char *const kOthers[] = {"foo,",        "/* c */ ",     "/* 0x1f, 7 */", "/**/",
                                          "/*/ 0x2, */", "// 0x3, 4,\n", "/* 0x5, 6\n",   "*/ 0x7,"};
    auto pick = [random](uint32_t n) { return static_cast<uint32_t>((*random)() % n); };
    auto hex = [&](int count) {
        std::string s;
        for (int i = 0; i < count; ++i)
            s += kDigits[pick(22)];
        return s;
    };
    const int usualDigits = sixteenBit ? 4 : 2;
    std::string text = " ";
    for (size_t i = 0; i < pieces; ++i) {
        const uint32_t roll = pick(40 * 40);
        if (roll < usual * 40) {
            text += (pick(8) == 0 ? "0X" : "0x") + hex(usualDigits) + separator;
            continue;
        }
        const uint32_t kind = 24 + (roll - usual * 40) * 16 / ((40 - usual) * 40);
        if (kind < 26)
            text += "0x" + hex(1 + static_cast<int>(pick(8))) + ",";
        else if (kind < 28)
            text += "0x" + hex(usualDigits) + (pick(2) ? " ," : " ");
        else if (kind < 29)
            text += "0x" + hex(usualDigits) + "\n";
        else if (kind < 30)
            text += "0x" + hex(usualDigits) + " 0x" + hex(usualDigits) + ",";
        else if (kind < 31)
            text += std::to_string(pick(70000)) + ",";
        else if (kind < 32)
            text += "-" + std::to_string(pick(300)) + ",";
        else if (kind < 33)
            text += "0" + std::to_string(pick(777)) + ",";
        else if (kind < 34)
            text += kOthers[pick(sizeof kOthers / sizeof kOthers[0])];
        else if (kind < 35)
            text += pick(2) ? "0x," : "0xg1,";
        else if (kind < 36)
            text += pick(2) ? "};\n" : "{";
        else if (kind < 38)
            text += pick(3) == 0 ? "\r\n" : "\n ";
        else
            text += pick(2) ? " " : "\t";
    }
    return text;
}

TEST(RowReaderAgreement, FastAndPlainReadingsAgree)
{
    std::mt19937 random(20261222);
    for (int trial = 0; trial < 3000; ++trial) {
        const bool sixteenBit = trial % 2 == 0;
        const int32_t width = 1 + static_cast<int32_t>(random() % 90);
        const char *separator = trial % 4 < 2 ? "," : ", ";
        const std::string text = arrayText(&random, sixteenBit, 40 + random() % 120, 24, separator);
        ASSERT_TRUE(allReadingsAgree(text, width, sixteenBit)) << "trial " << trial;
    }
}

// Long runs with few faults, and lines long enough for the wide blocks:
// faults land anywhere in a pair, a block or the last block of a line.
TEST(RowReaderAgreement, LongRunsWithRareFaultsAgree)
{
    std::mt19937 random(20261223);
    for (int trial = 0; trial < 3000; ++trial) {
        const bool sixteenBit = trial % 2 == 0;
        const int32_t width = 1 + static_cast<int32_t>(random() % 600);
        const uint32_t usual = 37 + static_cast<uint32_t>(random() % 3);
        const char *separator = trial % 4 < 2 ? "," : ", ";
        const std::string text = arrayText(&random, sixteenBit, 100 + random() % 400, usual, separator);
        ASSERT_TRUE(allReadingsAgree(text, width, sixteenBit)) << "trial " << trial;
    }
}

// Three lines of count usual values each, in varied case, each value ended
// by separator.
std::string usualLines(std::mt19937 *random, bool sixteenBit, int count, const std::string &separator = ",")
{
    static const char *const kDigits = "0123456789abcdefABCDEF";
    std::string text;
    for (int line = 0; line < 3; ++line) {
        text += " ";
        for (int v = 0; v < count; ++v) {
            text += (*random)() % 5 == 0 ? "0X" : "0x";
            for (int d = 0; d < (sixteenBit ? 4 : 2); ++d)
                text += kDigits[(*random)() % 22];
            text += separator;
        }
        text += "\n";
    }
    return text;
}

// Every reading agrees with the plain one on clean with the byte at each
// place from first to last (both included) replaced by each of bytes, in
// rows of each of rowBytes bytes.
testing::AssertionResult faultsAgree(const std::string &clean, size_t first, size_t last,
                                     const std::string &bytes, const std::vector<int32_t> &rowBytes,
                                     bool sixteenBit)
{
    for (size_t at = first; at <= last; ++at) {
        for (char byte : bytes) {
            std::string text = clean;
            text[at] = byte;
            for (int32_t bytesPerRow : rowBytes) {
                testing::AssertionResult agree = allReadingsAgree(text, 8 * bytesPerRow, sixteenBit);
                if (!agree)
                    return agree << "byte " << at << " made " << static_cast<int>(byte);
            }
        }
    }
    return testing::AssertionSuccess();
}

// One byte of the first line's run replaced, at every place of the run, by
// each of a set of bytes that end or change a usual value in a different
// way; and, for the lines pbmtoxbm writes (15 8-bit or 11 16-bit values),
// by every printable byte and a tab. Rows end within a line and across
// lines, and 16-bit rows of odd length drop a byte.
TEST(RowReaderAgreement, AFaultAnywhereInALongRunAgrees)
{
    const std::string kSomeBytes = " ,0xXgG9aF/\t-";
    std::string everyByte = "\t";
    for (int b = 0x20; b <= 0x7E; ++b)
        everyByte += static_cast<char>(b);
    std::mt19937 random(20261224);
    for (bool sixteenBit : {false, true}) {
        const int length = sixteenBit ? 7 : 5;
        const std::vector<int> counts = sixteenBit
                                            ? std::vector<int>{4, 5, 7, 8, 9, 11, 12, 13, 16, 17, 20, 36}
                                            : std::vector<int>{6, 7, 11, 12, 13, 15, 17, 18, 19, 24, 25, 51};
        for (int count : counts) {
            const std::string clean = usualLines(&random, sixteenBit, count);
            const std::string &bytes = count == (sixteenBit ? 11 : 15) ? everyByte : kSomeBytes;
            // Row bytes: one value short of the line, and two lines and a bit.
            const std::vector<int32_t> rowBytes = {sixteenBit ? 2 * count - 1 : count - 1,
                                                   sixteenBit ? 4 * count + 1 : 2 * count + 1};
            ASSERT_TRUE(
                faultsAgree(clean, 1, static_cast<size_t>(count * length), bytes, rowBytes, sixteenBit))
                << count << " values";
        }
    }
}

// Lines alike, as in most files: the second line's leading blank, any of
// its values or its line end replaced, so that a line that only looks like
// the one before is read as what it is.
TEST(RowReaderAgreement, AFaultInALineLikeTheOneBeforeAgrees)
{
    const std::string kSomeBytes = " ,0xXgG9/\t\n\r";
    std::mt19937 random(20261227);
    for (bool sixteenBit : {false, true}) {
        const int count = sixteenBit ? 11 : 15;
        const int length = sixteenBit ? 7 : 5;
        const std::string clean = usualLines(&random, sixteenBit, count);
        const size_t second = clean.find('\n') + 1;
        const std::vector<int32_t> rowBytes = {sixteenBit ? 4 * count : 2 * count,
                                               sixteenBit ? 6 * count : 3 * count};
        ASSERT_TRUE(faultsAgree(clean, second, second + 1 + static_cast<size_t>(count * length), kSomeBytes,
                                rowBytes, sixteenBit));
    }
}

// The same for lines of "0xNN, " values as libX11 writes them (12 8-bit or
// 8 16-bit values a line) and for short ones: a fault anywhere, in rows of
// one or two bytes, one value short of the line, and over two lines.
TEST(RowReaderAgreement, AFaultAnywhereInASpacedRunAgrees)
{
    const std::string kSomeBytes = " ,0xXgG9aF/\t-";
    std::mt19937 random(20261226);
    for (bool sixteenBit : {false, true}) {
        const int length = sixteenBit ? 8 : 6;
        const int perValue = sixteenBit ? 2 : 1;
        for (int count : sixteenBit ? std::vector<int>{2, 3, 8} : std::vector<int>{2, 3, 12}) {
            const std::string clean = usualLines(&random, sixteenBit, count, ", ");
            const std::vector<int32_t> rowBytes = {1, 2, perValue * count - 1, 2 * perValue * count + 1};
            ASSERT_TRUE(
                faultsAgree(clean, 1, static_cast<size_t>(count * length), kSomeBytes, rowBytes, sixteenBit))
                << count << " values";
        }
    }
}

// A run that reaches the end of the line reader's 255 bytes: the line is
// cut after its last comma and the run goes on in the next line.
TEST(RowReaderAgreement, RunsAcrossCutLinesAgree)
{
    std::mt19937 random(20261225);
    for (bool sixteenBit : {false, true}) {
        std::string text = usualLines(&random, sixteenBit, 200);
        for (char &c : text)
            if (c == '\n')
                c = ' ';
        for (int32_t width : {8, 24, 200, 800, 1601, 3200})
            ASSERT_TRUE(allReadingsAgree(text, width, sixteenBit)) << "width " << width;
    }
}

} // namespace
