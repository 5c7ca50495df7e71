// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/xbm_status.h"
#include "host/host_kernel.h"
#include "kernel/memory/memory_kernel.h"
#include "write/xbm_write.h"
#include "xbm_text.h"

namespace {

using memkernel::Service;

constexpr const char *kPath = "out.xbm";

// Each test gets a file kernel put back to its start and one file open for writing. The tests that
// run a table call SetUp again for each case, so that the file's text and the call counts they
// check belong to that case alone.
class RowWriter : public ::testing::Test {
  protected:
    void SetUp() override
    {
        memkernel::reset();
        handle = hostOpen(kPath, HOST_OPEN_WRITE_FLAGS, HOST_OPEN_WRITE_MODE);
        // Any handle from 0 up counts as open, which is why the field starts at -1.
        ASSERT_GE(handle, 0);
    }

    // rowBytes is given apart from the vector, so that a test can claim a length other than the
    // one the vector has. invert goes into the header as it stands, so that values other than 0
    // and 1 can be tried.
    int32_t write(int32_t width, int32_t invert, const std::vector<uint8_t> &row, int32_t rowBytes, bool last)
    {
        XbmHeader header{};
        header.width = width;
        header.invert = invert;
        return xbmWriteRow(handle, &header, row.data(), rowBytes, last ? 1 : 0);
    }

    int32_t write(int32_t width, int32_t invert, const std::vector<uint8_t> &row, bool last)
    {
        return write(width, invert, row, static_cast<int32_t>(row.size()), last);
    }

    // Open handles are not checked here: the fixture's own handle is still open when this runs.
    void expectReleased() const
    {
        EXPECT_EQ(memkernel::stats().liveAllocations, 0);
        EXPECT_EQ(memkernel::stats().badFrees, 0);
    }

    int32_t handle = -1;
};

// The same seed gives the same row on every run, so a failing case can be repeated.
std::vector<uint8_t> randomRow(size_t bytes, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> row(bytes);
    for (uint8_t &b : row)
        b = static_cast<uint8_t>(random());
    return row;
}

TEST_F(RowWriter, WritesValuesMirroredAndClosesTheLastRow)
{
    struct RowCase {
        const char *label;
        int32_t width;
        int32_t invert;
        std::vector<uint8_t> row;
        bool last;
        const char *expected;
    };
    // Width 10 takes two bytes. 0xC0 is 1100 0000, mirrored 0000 0011 or 0x03; inverting flips all
    // eight bits, the six beyond the width too, giving 0xfc. In a last row the closing text stands
    // where the final comma would be; at width 0 there is no comma and it stands in place of the
    // line feed.
    const RowCase cases[] = {
        {"not last", 10, 0, {0xFF, 0xC0}, false, "\n 0xff , 0x03 ,"},
        {"last", 10, 0, {0x00, 0x40}, true, "\n 0x00 , 0x02 }; \n"},
        {"inverted", 10, 1, {0xFF, 0xC0}, false, "\n 0x00 , 0xfc ,"},
        {"inverted last", 10, 1, {0x00, 0x40}, true, "\n 0xff , 0xfd }; \n"},
        {"any non-zero invert", 10, -2, {0xFF, 0xC0}, false, "\n 0x00 , 0xfc ,"},
        {"width 0 last", 0, 0, {}, true, "}; \n"},
        {"width 0", 0, 0, {}, false, "\n"},
        {"bit order", 16, 0, {0x01, 0xA0}, false, "\n 0x80 , 0x05 ,"},
        {"one pixel", 1, 0, {0x80}, true, "\n 0x01 }; \n"},
        {"longer buffer", 10, 0, {0xFF, 0xC0, 0xAA, 0x55}, false, "\n 0xff , 0x03 ,"},
        {"longer buffer last", 9, 0, {0x12, 0x80, 0x77}, true, "\n 0x48 , 0x01 }; \n"},
    };
    for (const RowCase &c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        EXPECT_EQ(write(c.width, c.invert, c.row, c.last), FLT_SUCCESS);
        EXPECT_EQ(memkernel::fileContents(kPath), c.expected);
        EXPECT_EQ(memkernel::calls(Service::write), 1);
        expectReleased();
    }
}

// The two characters already in the file must stay in front: a row goes where the file stands, and
// the second row follows the first with nothing between them but its own line feed.
TEST_F(RowWriter, ContinuesAtTheCurrentPosition)
{
    ASSERT_EQ(hostWrite(handle, "{ ", 2), 2);
    ASSERT_EQ(write(10, 0, {0xFF, 0xC0}, false), FLT_SUCCESS);
    ASSERT_EQ(write(10, 0, {0x00, 0x40}, true), FLT_SUCCESS);
    EXPECT_EQ(memkernel::fileContents(kPath), "{ \n 0xff , 0x03 ,\n 0x00 , 0x02 }; \n");
}

// Each value takes 7 characters of the 1024-byte staging buffer: 146 of them
// and the row's line feed fill 1023, so the closing text of a last row of
// 146 bytes (or a multiple) no longer fits behind its final comma.
TEST_F(RowWriter, StagesLongRowsInPiecesAndClosesAcrossAFlush)
{
    struct LongCase {
        size_t bytes;
        int32_t width;
        bool last;
        int writes;
    };
    // A last row of 145 values needs 1 + 145 * 7 = 1016 characters, and 1019 once "}; \n" replaces
    // the comma: one write. With 146 values that is 1026, so the closing text takes a second
    // write. The 1000 values go out 146 at a time: six full pieces and a rest of 124, seven
    // writes.
    const LongCase cases[] = {
        {145, 145 * 8, true, 1},     {146, 146 * 8, false, 1},    {146, 146 * 8, true, 2},
        {146, 146 * 8 - 7, true, 2}, {147, 147 * 8, true, 2},     {292, 292 * 8, false, 2},
        {292, 292 * 8, true, 3},     {438, 438 * 8 - 3, true, 4}, {1000, 8000, false, 7},
    };
    for (const LongCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes, last " << c.last);
        const std::vector<uint8_t> row = randomRow(c.bytes, static_cast<unsigned>(c.bytes));
        for (int32_t invert = 0; invert <= 1; ++invert) {
            SetUp();
            EXPECT_EQ(write(c.width, invert, row, c.last), FLT_SUCCESS);
            const std::string text = memkernel::fileContents(kPath);
            EXPECT_EQ(text, xbmtext::row(row, c.bytes, invert != 0, c.last));
            // The last value, then the closing text where its comma was.
            if (c.last) {
                // Ten characters are the value's first six, without its comma, and the four of the
                // closing text. This must hold too when the closing text goes out in a write of
                // its own.
                EXPECT_EQ(text.substr(text.size() - 10),
                          xbmtext::value(row.back(), invert != 0).substr(0, 6) + "}; \n");
            }
            EXPECT_EQ(memkernel::calls(Service::write), c.writes);
            expectReleased();
        }
    }
}

TEST_F(RowWriter, RefusesARowShorterThanTheWidthNeeds)
{
    struct ShortCase {
        const char *label;
        int32_t width;
        int32_t rowBytes;
    };
    // A negative width taken as unsigned needs far more bytes than any row
    // has; -7 must not wrap around to a need of zero.
    const ShortCase cases[] = {
        {"one byte short", 10, 1},
        {"17 pixels in 2 bytes", 17, 2},
        {"width -1", -1, 2},
        {"width -7", -7, 0},
        {"width -8", -8, 1000},
        {"most negative", INT32_MIN, 1000},
        {"largest width", INT32_MAX, 1000},
    };
    const std::vector<uint8_t> row(1000, 0x5A);
    for (const ShortCase &c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        // The vector holds 1000 bytes whatever length is claimed, so the refusal has to come from
        // the claimed length and the width.
        EXPECT_EQ(write(c.width, 0, row, c.rowBytes, true), FLT_ERR_BAD_BUFFER);
        EXPECT_EQ(memkernel::calls(Service::write), 0);
        EXPECT_EQ(memkernel::fileContents(kPath), "");
        expectReleased();
    }
}

TEST_F(RowWriter, ReportsEachKernelFailureAndReleasesTheBuffer)
{
    struct FailureCase {
        const char *label;
        size_t bytes;
        bool last;
        Service service;
        int k;
        int32_t status;
        int writes;
    };
    // k counts the calls of that service from 1, and writes includes the call that fails. A row of
    // 292 bytes that fails on write 1 must therefore stop at a count of 1 and not try its second
    // piece.
    const FailureCase cases[] = {
        {"no staging buffer", 2, true, Service::alloc, 1, FLT_ERR_TEXT_MEMORY, 0},
        {"short write", 2, false, Service::write, 1, FLT_ERR_WRITE, 1},
        {"short write of a last row", 2, true, Service::write, 1, FLT_ERR_WRITE, 1},
        {"short write of a full piece", 292, false, Service::write, 1, FLT_ERR_WRITE, 1},
        {"short write of the rest", 292, false, Service::write, 2, FLT_ERR_WRITE, 2},
        {"short write before the closing text", 146, true, Service::write, 1, FLT_ERR_WRITE, 1},
        {"short write of the closing text", 146, true, Service::write, 2, FLT_ERR_WRITE, 2},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        memkernel::failCall(c.service, c.k);
        const std::vector<uint8_t> row = randomRow(c.bytes, 7);
        EXPECT_EQ(write(static_cast<int32_t>(c.bytes * 8), 0, row, c.last), c.status);
        // Without this check a case could go by without its fault ever being met.
        EXPECT_TRUE(memkernel::faultReached());
        EXPECT_EQ(memkernel::calls(Service::write), c.writes);
        expectReleased();
    }
}

} // namespace
