// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "common/xbm_status.h"
#include "memory_file.h"
#include "read/xbm_read.h"

namespace {

using memkernel::Service;

// One call of xbmReadLine: its result, the line's offset in the file, and the position from which
// the next call goes on.
struct Line {
    int32_t status;
    std::string text;
    int32_t lineStart;
    int64_t positionAfter;
};

// Reads lines until the first failure, which is the last entry.
std::vector<Line> readAllLines(const std::string &bytes)
{
    const int32_t handle = memkernel::openBytes(bytes);
    std::vector<Line> lines;
    for (;;) {
        char buffer[XBM_LINE_BUFFER_SIZE];
        int32_t lineStart = -1;
        const int32_t status = xbmReadLine(handle, buffer, XBM_LINE_BUFFER_SIZE, &lineStart);
        // The buffer is copied on success only; after a failure its contents are not relied on.
        lines.push_back(
            Line{status, status == FLT_SUCCESS ? buffer : "", lineStart, memkernel::position(handle)});
        // A line uses up at least one byte, so a file of n bytes gives at most n lines and one
        // failure. The size limit ends the loop if the reader stops moving forward.
        if (status != FLT_SUCCESS || lines.size() > bytes.size() + 1)
            return lines;
    }
}

struct LineCase {
    const char *label;
    std::string bytes;
    std::vector<std::string> lines; // every line before the final failure
    int32_t finalStatus;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LineCase &c, std::ostream *out)
{
    *out << c.label;
}

class LineReaderCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineReaderCases, ReturnsLinesThenFails)
{
    const LineCase &c = GetParam();
    const std::vector<Line> got = readAllLines(c.bytes);
    // Stops the test on a wrong count, because the loop below indexes got by the expected lines.
    // The extra entry is the final failure.
    ASSERT_EQ(got.size(), c.lines.size() + 1);
    for (size_t i = 0; i < c.lines.size(); ++i) {
        EXPECT_EQ(got[i].status, FLT_SUCCESS) << "line " << i;
        EXPECT_EQ(got[i].text, c.lines[i]) << "line " << i;
    }
    EXPECT_EQ(got.back().status, c.finalStatus);
}

// Fills one read completely with visible characters, leaving no room for a line end or a comma.
const std::string k255Visible(255, 'a');

std::string repeated(const std::string &piece, size_t times)
{
    std::string text;
    while (times-- > 0)
        text += piece;
    return text;
}

// 60 values of 5 bytes: the first 255 end in a comma. 50 of 6: the last
// comma among them is byte 251.
const std::string kRunOf5 = repeated("0x5a,", 60);
// The space before each comma shifts the cut off the end of the chunk. The 42nd comma is byte 251,
// so the first line has 252 bytes and the three bytes after it must be read again.
const std::string kRunOf6 = repeated("0x5a ,", 50);

// Every case ends in the same status because the end of the file counts as bad content too. The
// list of lines therefore tells the cases apart: an empty list means the first call already
// failed, while "abc" in front shows that the fault came one line later.
INSTANTIATE_TEST_SUITE_P(
    LineReader, LineReaderCases,
    ::testing::Values(
        LineCase{"LineFeedEndsLine", "abc\n", {"abc"}, FLT_ERR_BAD_CONTENT},
        // The CR ends the first line; its LF then leads the second one.
        LineCase{
            "BlankLinesBecomeLeadingSpaces", "\n\n  abc\r\nxyz", {"    abc", " xyz"}, FLT_ERR_BAD_CONTENT},
        LineCase{"CarriageReturnAloneEndsLine", "ab\rcd\r", {"ab", "cd"}, FLT_ERR_BAD_CONTENT},
        LineCase{"TabsBecomeSpaces", "\ta\tb \n", {" a b "}, FLT_ERR_BAD_CONTENT},
        LineCase{"ShortLastLineWithoutLineEnd", "abcdefgh\nxy", {"abcdefgh", "xy"}, FLT_ERR_BAD_CONTENT},
        LineCase{"EmptyFile", "", {}, FLT_ERR_BAD_CONTENT},
        LineCase{"OnlyBlankLines", "\n\r\n \t", {"     "}, FLT_ERR_BAD_CONTENT},
        LineCase{"Byte7F", "ab\x7F\n", {}, FLT_ERR_BAD_CONTENT},
        LineCase{"Byte80", "ab\x80\n", {}, FLT_ERR_BAD_CONTENT},
        LineCase{"ByteFF", "\xFF", {}, FLT_ERR_BAD_CONTENT},
        LineCase{"FormFeed", "a\fb\n", {}, FLT_ERR_BAD_CONTENT},
        LineCase{"VerticalTab", "a\vb\n", {}, FLT_ERR_BAD_CONTENT},
        LineCase{"Nul", std::string("a\0b\n", 4), {}, FLT_ERR_BAD_CONTENT},
        // Only the bytes up to the line end are examined.
        LineCase{"ControlByteAfterLineEnd", "abc\n\x01", {"abc"}, FLT_ERR_BAD_CONTENT},
        LineCase{"Full254CharactersAndLineFeed",
                 std::string(254, 'a') + "\nb",
                 {std::string(254, 'a'), "b"},
                 FLT_ERR_BAD_CONTENT},
        // The line feed lies beyond the 255 bytes read.
        LineCase{"Full255CharactersAndLineFeed", k255Visible + "\n", {}, FLT_ERR_BAD_CONTENT},
        LineCase{"FullChunkWithoutComma", std::string(300, 'x'), {}, FLT_ERR_BAD_CONTENT},
        LineCase{"FullChunkEndingInAComma",
                 kRunOf5 + "\n",
                 {kRunOf5.substr(0, 255), kRunOf5.substr(255)},
                 FLT_ERR_BAD_CONTENT},
        LineCase{"FullChunkCutAfterItsLastComma",
                 kRunOf6 + "\n",
                 {kRunOf6.substr(0, 252), kRunOf6.substr(252)},
                 FLT_ERR_BAD_CONTENT},
        LineCase{"FullChunkOfBlanks",
                 std::string(85, ' ') + std::string(85, '\t') + std::string(85, '\n') + "0,",
                 {},
                 FLT_ERR_BAD_CONTENT}),
    [](const ::testing::TestParamInfo<LineCase> &info) { return std::string(info.param.label); });

// The span reading gives the same lines, and each one's start and length.
TEST_P(LineReaderCases, SpanGivesEachLinesStartAndLength)
{
    const LineCase &c = GetParam();
    // The plain reading finishes before the file is opened again, so the two readings do not move
    // each other's position.
    const std::vector<Line> plain = readAllLines(c.bytes);
    const int32_t handle = memkernel::openBytes(c.bytes);
    for (size_t i = 0; i < plain.size(); ++i) {
        char buffer[XBM_LINE_BUFFER_SIZE];
        // Neither value can come from a successful reading, so a member left unset shows up in the
        // comparisons.
        XbmLineSpan span{-1, -1};
        ASSERT_EQ(xbmReadLineSpan(handle, buffer, XBM_LINE_BUFFER_SIZE, &span), plain[i].status)
            << "line " << i;
        // The failure is the last entry, and neither text nor span is compared for it.
        if (plain[i].status != FLT_SUCCESS)
            break;
        EXPECT_EQ(buffer, plain[i].text) << "line " << i;
        // The length is that of the converted text, without the line end and the terminator.
        EXPECT_EQ(span.length, static_cast<int32_t>(plain[i].text.size())) << "line " << i;
        EXPECT_EQ(span.start, plain[i].lineStart) << "line " << i;
        EXPECT_EQ(memkernel::position(handle), plain[i].positionAfter) << "line " << i;
    }
}

TEST(LineReader, LineStartAndPositionFollowConsumedBytes)
{
    // The two line feeds and two blanks take bytes 0 to 3, "abc" 4 to 6 and the CR byte 7. The
    // second line takes in the LF at 8 and "xyz" at 9 to 11, which ends the file at 12.
    const std::vector<Line> got = readAllLines("\n\n  abc\r\nxyz");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].lineStart, 0);
    EXPECT_EQ(got[0].positionAfter, 8); // the CR is consumed, its LF is not
    EXPECT_EQ(got[1].lineStart, 8);
    EXPECT_EQ(got[1].positionAfter, 12);
}

// A long run of values without line ends is cut after the last comma of
// each 255-byte chunk; reading on from there loses and repeats nothing.
TEST(LineReader, LongRunIsCutAfterLastCommaWithNothingLost)
{
    // The numbers grow from one digit to several, so the last comma falls at a different place
    // from chunk to chunk.
    std::string run;
    for (int i = 0; run.size() < 1000; ++i)
        run += std::to_string(i * 37) + ",";
    run += "end";

    const std::vector<Line> got = readAllLines(run);
    // The run has at least 1003 bytes and a line takes at most 255, so there are four lines or
    // more, plus the final failure.
    ASSERT_GE(got.size(), 5u);
    std::string joined;
    for (size_t i = 0; i + 1 < got.size(); ++i) {
        ASSERT_EQ(got[i].status, FLT_SUCCESS);
        // The run has no tabs or line ends to convert or drop, so the length of the text joined so
        // far is also the file offset of the next line.
        EXPECT_EQ(got[i].lineStart, static_cast<int32_t>(joined.size())) << "line " << i;
        // Leaves out the last good line, which ends with the file and not at a comma.
        if (i + 2 < got.size()) {
            // The cut: the line ends in its chunk's last comma.
            const std::string chunk = run.substr(joined.size(), 255);
            EXPECT_EQ(got[i].text, chunk.substr(0, chunk.rfind(',') + 1)) << "line " << i;
        }
        joined += got[i].text;
        EXPECT_EQ(got[i].positionAfter, static_cast<int64_t>(joined.size()));
    }
    EXPECT_EQ(joined, run);
    EXPECT_EQ(got.back().status, FLT_ERR_BAD_CONTENT);
}

TEST(LineReader, RunWithCommaInLastByteIsCutThere)
{
    // Sixty values of five bytes put a comma in byte 254, the last of the first chunk. They all
    // differ, so a value lost or read twice at the cut would change the text.
    std::string run;
    for (int i = 0; i < 60; ++i) {
        char value[8];
        snprintf(value, sizeof value, "0x%02x,", i);
        run += value;
    }
    const std::vector<Line> got = readAllLines(run);
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].text, run.substr(0, 255));
    // Nothing is read twice here: the cut falls at the end of the chunk, and the second line holds
    // the remaining 45 bytes.
    EXPECT_EQ(got[1].lineStart, 255);
    EXPECT_EQ(got[1].text, run.substr(255));
}

TEST(LineReader, ReadFailureGivesReadStatus)
{
    const int32_t handle = memkernel::openBytes("abc\n");
    // The file itself is good, so only the failing read can explain the status.
    memkernel::failCall(Service::read, 1);
    char buffer[XBM_LINE_BUFFER_SIZE];
    int32_t lineStart = 0;
    EXPECT_EQ(xbmReadLine(handle, buffer, XBM_LINE_BUFFER_SIZE, &lineStart), FLT_ERR_READ);
}

// Seek 1 asks for the position, seek 2 moves back to the end of the line.
TEST(LineReader, FailedSeekGivesSeekStatus)
{
    for (int k : {1, 2}) {
        const int32_t handle = memkernel::openBytes("abc\ndef\n");
        memkernel::failCall(Service::seek, k);
        char buffer[XBM_LINE_BUFFER_SIZE];
        int32_t lineStart = 0;
        EXPECT_EQ(xbmReadLine(handle, buffer, XBM_LINE_BUFFER_SIZE, &lineStart), FLT_ERR_SEEK)
            << "seek " << k;
        // Confirms that the reader makes this seek at all, which for k = 2 means that it went on
        // after the first.
        EXPECT_TRUE(memkernel::faultReached());
    }
}

TEST(LineReader, CostsOneQueryOneReadOneSeek)
{
    const int32_t handle = memkernel::openBytes("abc\ndef\n");
    char buffer[XBM_LINE_BUFFER_SIZE];
    int32_t lineStart = 0;
    ASSERT_EQ(xbmReadLine(handle, buffer, XBM_LINE_BUFFER_SIZE, &lineStart), FLT_SUCCESS);
    // The read takes in both lines, so the second seek is needed to go back to offset 4, where
    // "def" begins.
    EXPECT_EQ(memkernel::calls(Service::seek), 2);
    EXPECT_EQ(memkernel::calls(Service::read), 1);
    // The line is built in the caller's buffer, so there is nothing to release on any way out.
    EXPECT_EQ(memkernel::calls(Service::alloc), 0);
}

} // namespace
