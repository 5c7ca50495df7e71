// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "common/xbm_status.h"
#include "memory_file.h"
#include "read/xbm_read.h"

namespace {

using memkernel::Service;
using Bytes = std::vector<uint8_t>;

struct RowCase {
    const char *label;
    std::string text; // the array's values, read from offset 0
    int32_t width;
    uint8_t elementType;
    std::vector<Bytes> rows;             // rows read in turn, all successfully
    std::vector<int64_t> positionsAfter; // file position after each row
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const RowCase &c, std::ostream *out)
{
    *out << c.label;
}

class RowReaderCases : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowReaderCases, ReadsRowsInTurn)
{
    const RowCase &c = GetParam();
    const int32_t handle = memkernel::openBytes(c.text);
    XbmHeader header{};
    header.width = c.width;
    const int32_t rowBytes = xbmRowBytes(c.width);
    for (size_t i = 0; i < c.rows.size(); ++i) {
        Bytes row(static_cast<size_t>(rowBytes), 0xEE);
        ASSERT_EQ(xbmReadRow(handle, &header, row.data(), rowBytes, c.elementType), FLT_SUCCESS)
            << "row " << i;
        EXPECT_EQ(row, c.rows[i]) << "row " << i;
        if (i < c.positionsAfter.size()) {
            EXPECT_EQ(memkernel::position(handle), c.positionsAfter[i]) << "row " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, RowReaderCases,
    ::testing::Values(
        // XBM's lowest bit is the leftmost pixel; the row wants it in bit 7.
        RowCase{"EightBitReversed", " 0x01, 0x80, 0x03,", 16, 1, {{0x80, 0x01}}, {12}},
        RowCase{"EightBitPatterns", " 0x12, 0x34, 0xC5, 0xF0,", 32, 1, {{0x48, 0x2C, 0xA3, 0x0F}}, {}},
        RowCase{"OnlyLowEightBitsCount", " 0x1FF, -1, 0x100,", 24, 1, {{0xFF, 0xFF, 0x00}}, {}},
        RowCase{"DecimalAndOctal", "1, 010, 255,", 24, 1, {{0x80, 0x10, 0xFF}}, {}},
        RowCase{"AnyNonZeroTypeIsEightBit", " 0x0102,", 8, 2, {{0x40}}, {}},
        RowCase{"SixteenBitReversed", " 0x0001,", 16, 0, {{0x80, 0x00}}, {8}},
        RowCase{"SixteenBitBothBytes", " 0x1234, 0x00FF,", 32, 0, {{0x2C, 0x48, 0xFF, 0x00}}, {}},
        // Width 20 needs 3 bytes; the second value's high byte would be the
        // fourth and is dropped.
        RowCase{"SixteenBitLowByteDropped", " 0x0003, 0xFF01,", 20, 0, {{0xC0, 0x00, 0x80}}, {}},
        RowCase{"SixteenBitOnlyLowSixteenBitsCount", " 0x18001,", 16, 0, {{0x80, 0x01}}, {}}),
    [](const ::testing::TestParamInfo<RowCase> &info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(
    Text, RowReaderCases,
    ::testing::Values(
        // 0x02 stands between 0x01 and the next comma.
        RowCase{"SecondNumberBeforeCommaIgnored", " 0x01 0x02, 0x03,", 16, 1, {{0x80, 0xC0}}, {}},
        // No comma follows 0x01 on its line: the rest of the line is dropped.
        RowCase{"NoCommaDropsRestOfLine", " 0x01 0x02\n 0x03,", 16, 1, {{0x80, 0xC0}}, {}},
        RowCase{"ValuesSplitOverLines", "0x01,\n0x02,\n", 16, 1, {{0x80, 0x40}}, {}},
        RowCase{"WordSkippedWithItsComma", "foo, 0x03,", 8, 1, {{0xC0}}, {}},
        RowCase{"BraceAndBlankLinesSkipped", "\n{\n\n 0x01,", 8, 1, {{0x80}}, {}},
        // The closing "};" is not recognised: numbers after it are values.
        RowCase{"ValuesAfterArrayEnd",
                " 0x01, 0x02 };\nstatic char b_bits[] = {\n 0x04,\n",
                24,
                1,
                {{0x80, 0x40, 0x20}},
                {}},
        // Rows go on where the last one stopped, on the same line.
        RowCase{"RowContinuesOnSameLine",
                " 0x01, 0x02, 0x03, 0x04,\n",
                16,
                1,
                {{0x80, 0x40}, {0xC0, 0x20}},
                {12, 24}},
        // Without a comma after the row's last value the next row starts on
        // the next line.
        RowCase{"LastValueWithoutComma",
                " 0x01, 0x02\n 0x03, 0x04",
                16,
                1,
                {{0x80, 0x40}, {0xC0, 0x20}},
                {12, 23}},
        RowCase{"SixteenBitRowsOnOneLine",
                " 0x0001, 0x8000, 0x0003,",
                16,
                0,
                {{0x80, 0x00}, {0x00, 0x01}, {0xC0, 0x00}},
                {8, 16, 24}}),
    [](const ::testing::TestParamInfo<RowCase> &info) { return std::string(info.param.label); });

// Comments where a value is looked for. Each case reads one row; on
// success the row and the position after it are checked, on failure the
// status and what the row holds so far.
struct CommentCase {
    const char *label;
    std::string text;
    int32_t width;
    uint8_t elementType;
    int32_t status;
    Bytes row;
    int64_t positionAfter; // checked on success
};

void PrintTo(const CommentCase &c, std::ostream *out)
{
    *out << c.label;
}

// count values "0xNN," of value.
std::string usualValues(int count, const char *value)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(value) + ",";
    return text;
}

// 20 values 0xff and 20 values 0x80 in lines of 15, and in the middle of
// the second line a comment that holds two more.
std::string longRunsAroundComment()
{
    return " " + usualValues(15, "0xff") + "\n " + usualValues(5, "0xff") + "/* 0x01, 0x01, */" +
           usualValues(10, "0x80") + "\n " + usualValues(10, "0x80") + "\n";
}

Bytes longRunsRow()
{
    Bytes row(20, 0xFF);
    row.insert(row.end(), 20, 0x01);
    return row;
}

class RowReaderComments : public ::testing::TestWithParam<CommentCase> {};

TEST_P(RowReaderComments, ReadsOneRow)
{
    const CommentCase &c = GetParam();
    const int32_t handle = memkernel::openBytes(c.text);
    XbmHeader header{};
    header.width = c.width;
    const int32_t rowBytes = xbmRowBytes(c.width);
    Bytes row(static_cast<size_t>(rowBytes), 0xEE);
    ASSERT_EQ(xbmReadRow(handle, &header, row.data(), rowBytes, c.elementType), c.status);
    EXPECT_EQ(row, c.row);
    if (c.status == FLT_SUCCESS) {
        EXPECT_EQ(memkernel::position(handle), c.positionAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Text, RowReaderComments,
    ::testing::Values(
        // The value after a comment is read, and the row is complete
        // before 0x03, which is left where the next row would begin.
        CommentCase{"BeforeValue", " 0x01, /* c */ 0x02, 0x03 };\n", 16, 1, FLT_SUCCESS, {0x80, 0x40}, 20},
        CommentCase{
            "SeveralBetweenValues", " 0x01, /* a */ /**/ 0x02,", 16, 1, FLT_SUCCESS, {0x80, 0x40}, 25},
        CommentCase{
            "NumbersInsideNotValues", " 0x01, /* 0x05, 0x06 */ 0x02,", 16, 1, FLT_SUCCESS, {0x80, 0x40}, 29},
        // "/*/" opens a comment that the "*/" after 0x07 closes.
        CommentCase{"SlashOfOpenerDoesNotClose", "/*/ 0x07, */ 0x01,", 8, 1, FLT_SUCCESS, {0x80}, 18},
        CommentCase{
            "AheadOfTheValuesLine", "/* row 0 */\n 0x01, 0x02,", 16, 1, FLT_SUCCESS, {0x80, 0x40}, 24},
        CommentCase{
            "SixteenBit", " 0x0001, /* 0x0002 */ 0x0003,", 32, 0, FLT_SUCCESS, {0x80, 0x00, 0xC0, 0x00}, 29},
        // Between a value and its comma a comment needs no rule of its own:
        // the comma after it is the value's.
        CommentCase{"BeforeAValuesComma", " 0x01 /* 0x05 */, 0x02,", 16, 1, FLT_SUCCESS, {0x80, 0x40}, 23},
        // "//" ends the line's text, its commas and numbers with it.
        CommentCase{"LineComment", " 0x01, // 0x05, 0x06,\n 0x02,", 16, 1, FLT_SUCCESS, {0x80, 0x40}, 28},
        // A comment the line does not close is text like any other: skipped
        // with the first comma after its opener, or with the rest of the
        // line when none follows there. The reader keeps nothing from one
        // line to the next, so the next line is read as it stands and a
        // number at its start is a value.
        CommentCase{"OpenAtLineEnd", " 0x01, /* 0x05\n 0x06 */ 0x02,", 16, 1, FLT_SUCCESS, {0x80, 0x60}, 29},
        CommentCase{
            "OpenWithACommaOnItsLine", " 0x01, /* a, 0x05\n */ 0x02,", 16, 1, FLT_SUCCESS, {0x80, 0xA0}, 18},
        // Comments after the values: what they hold is no value, and the
        // row is short.
        CommentCase{"NumberInCommentAfterArray",
                    " 0x01 };\n/* 16 by 1, 2 values */\n",
                    16,
                    1,
                    FLT_ERR_BAD_CONTENT,
                    {0x80, 0x00},
                    0},
        CommentCase{"TooFewValuesOneCommentedOut",
                    " 0x01, /* 0x02, 0x03 */ };\n",
                    16,
                    1,
                    FLT_ERR_BAD_CONTENT,
                    {0x80, 0x00},
                    0},
        // Runs of usual values on both sides of a comment, in a row long
        // enough for the wide way.
        CommentCase{"AmidLongRuns", longRunsAroundComment(), 320, 1, FLT_SUCCESS, longRunsRow(),
                    static_cast<int64_t>(longRunsAroundComment().size() - 1)}),
    [](const ::testing::TestParamInfo<CommentCase> &info) { return std::string(info.param.label); });

struct Attempt {
    int32_t status;
    Bytes row;
};

Attempt readOneRow(const std::string &text, int32_t width, int32_t rowBytes, uint8_t elementType = 1)
{
    const int32_t handle = memkernel::openBytes(text);
    XbmHeader header{};
    header.width = width;
    Bytes row(rowBytes > 0 ? static_cast<size_t>(rowBytes) : 1, 0xEE);
    const int32_t status = xbmReadRow(handle, &header, row.data(), rowBytes, elementType);
    return Attempt{status, row};
}

TEST(RowReader, RowLengthMustMatchWidth)
{
    EXPECT_EQ(readOneRow(" 0x01, 0x02,", 16, 1).status, FLT_ERR_BAD_BUFFER);
    EXPECT_EQ(readOneRow(" 0x01, 0x02,", 16, 3).status, FLT_ERR_BAD_BUFFER);
    EXPECT_EQ(readOneRow(" 0x01, 0x02,", 15, 2).status, FLT_SUCCESS);
    EXPECT_EQ(readOneRow(" 0x01, 0x02,", 9, 2).status, FLT_SUCCESS);
    EXPECT_EQ(readOneRow(" 0x01,", 0, 1).status, FLT_ERR_BAD_BUFFER);
    EXPECT_EQ(memkernel::calls(Service::read), 0);
}

TEST(RowReader, EmptyRowReadsNothing)
{
    for (int32_t width : {0, -7}) {
        const Attempt got = readOneRow(" 0x01,", width, 0);
        EXPECT_EQ(got.status, FLT_SUCCESS) << "width " << width;
        EXPECT_EQ(got.row, Bytes{0xEE}) << "width " << width;
        EXPECT_EQ(memkernel::calls(Service::read), 0) << "width " << width;
    }
}

TEST(RowReader, RowLengthCannotOverflow)
{
    EXPECT_EQ(xbmRowBytes(2147483647), 268435456);
    EXPECT_EQ(xbmRowBytes(2147483641), 268435456);
    EXPECT_EQ(xbmRowBytes(2147483640), 268435455);
    EXPECT_EQ(xbmRowBytes(1), 1);
    EXPECT_EQ(xbmRowBytes(8), 1);
    EXPECT_EQ(xbmRowBytes(9), 2);
    EXPECT_EQ(xbmRowBytes(0), 0);
    EXPECT_EQ(xbmRowBytes(-7), 0);
    // The division truncates toward zero.
    EXPECT_EQ(xbmRowBytes(-14), 0);
    EXPECT_EQ(xbmRowBytes(-15), -1);
    EXPECT_LT(xbmRowBytes(INT32_MIN), 0);
}

TEST(RowReader, EndOfFileBeforeRowCompleteIsBadContent)
{
    const Attempt got = readOneRow(" 0x01,", 16, 2);
    EXPECT_EQ(got.status, FLT_ERR_BAD_CONTENT);
    EXPECT_EQ(got.row, (Bytes{0x80, 0x00})); // what was filled so far, the rest cleared
    EXPECT_EQ(readOneRow(" 0x01 };\n", 16, 2).status, FLT_ERR_BAD_CONTENT);
    EXPECT_EQ(readOneRow("};\n", 8, 1).status, FLT_ERR_BAD_CONTENT);
}

TEST(RowReader, LineReaderFailuresPassThrough)
{
    const int32_t handle = memkernel::openBytes(" 0x01,\n 0x02,\n");
    memkernel::failCall(Service::read, 2);
    XbmHeader header{};
    header.width = 16;
    uint8_t row[2];
    EXPECT_EQ(xbmReadRow(handle, &header, row, 2, 1), FLT_ERR_READ);
    EXPECT_EQ(readOneRow(std::string(" 0x01,\n 0x02\x01,\n"), 16, 2).status, FLT_ERR_BAD_CONTENT);
}

// Seeks 1 and 2 belong to the line read; seek 3 moves to just past the
// comma after the row's last value.
TEST(RowReader, FailedRepositioningGivesSeekStatus)
{
    for (int k : {1, 2, 3}) {
        const int32_t handle = memkernel::openBytes(" 0x01, 0x02, 0x03,\n");
        memkernel::failCall(Service::seek, k);
        XbmHeader header{};
        header.width = 16;
        uint8_t row[2];
        EXPECT_EQ(xbmReadRow(handle, &header, row, 2, 1), FLT_ERR_SEEK) << "seek " << k;
        EXPECT_TRUE(memkernel::faultReached());
    }
}

} // namespace
