// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "common/xbm_status.h"
#include "host/host_kernel.h"
#include "kernel/memory/memory_kernel.h"
#include "write/xbm_write.h"
#include "xbm_text.h"

namespace {

using memkernel::Service;

// SetUp opens the file under this path and the tests read it back through fileContents, so both
// must use the same name.
constexpr const char *kPath = "out.xbm";

// Each test gets an empty kernel with the output file already open. The table tests call SetUp
// again for each case, because one pass of gtest's own SetUp would leave contents and call counts
// from the case before.
class HeaderWriter : public ::testing::Test {
  protected:
    void SetUp() override
    {
        memkernel::reset();
        handle = hostOpen(kPath, HOST_OPEN_WRITE_FLAGS, HOST_OPEN_WRITE_MODE);
        ASSERT_GE(handle, 0);
    }

    // The name is taken by value so that header.name points at a copy that lives until
    // xbmWriteHeader returns.
    int32_t write(std::string name, int32_t width, int32_t height)
    {
        XbmHeader header{};
        header.name = name.data();
        header.width = width;
        header.height = height;
        return xbmWriteHeader(handle, &header);
    }

    // Open handles are left out of this check, since the fixture keeps its own file open.
    void expectReleased() const
    {
        EXPECT_EQ(memkernel::stats().liveAllocations, 0);
        EXPECT_EQ(memkernel::stats().badFrees, 0);
    }

    int32_t handle = -1;
};

struct HeaderCase {
    const char *label;
    const char *name;
    int32_t width;
    int32_t height;
    const char *expected;
};

TEST_F(HeaderWriter, WritesTheThreeLinesInOneWrite)
{
    // A space follows each number and the opening brace. For "img", 10 and 2 the lines take 22, 22
    // and 36 bytes, so the position must end at 80.
    const HeaderCase cases[] = {
        {"example", "img", 10, 2,
         "#define img_width 10 \n#define img_height 2 \nstatic unsigned char img_bits[] = { "},
        {"zero sizes", "img", 0, 0,
         "#define img_width 0 \n#define img_height 0 \nstatic unsigned char img_bits[] = { "},
        {"signed extremes", "a", -1, INT32_MIN,
         "#define a_width -1 \n#define a_height -2147483648 \nstatic unsigned char a_bits[] = { "},
        {"largest", "my_pic_xbm", INT32_MAX, 1,
         "#define my_pic_xbm_width 2147483647 \n#define my_pic_xbm_height 1 \n"
         "static unsigned char my_pic_xbm_bits[] = { "},
    };
    for (const HeaderCase &c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        EXPECT_EQ(write(c.name, c.width, c.height), FLT_SUCCESS);
        EXPECT_EQ(memkernel::fileContents(kPath), c.expected);
        EXPECT_EQ(memkernel::calls(Service::write), 1);
        EXPECT_EQ(memkernel::position(handle), static_cast<int64_t>(std::string(c.expected).size()));
        expectReleased();
    }
}

TEST_F(HeaderWriter, StartsAtOffsetZeroWhateverThePosition)
{
    const std::string old(2000, 'x');
    // Moves the position to 2000, so a header written at the current position would land behind
    // these bytes.
    ASSERT_EQ(hostWrite(handle, old.data(), static_cast<uint32_t>(old.size())), 2000);
    ASSERT_EQ(write("img", 10, 2), FLT_SUCCESS);
    const std::string header = xbmtext::header("img", 10, 2);
    // The header replaces the first 80 bytes and the rest of the old text stays, so the writer
    // does not truncate the file.
    EXPECT_EQ(memkernel::fileContents(kPath), header + old.substr(header.size()));
    EXPECT_EQ(memkernel::position(handle), static_cast<int64_t>(header.size()));
}

// Names from 222 characters on all fill the array line to 255 characters;
// longer ones are cut there in every line alike.
TEST_F(HeaderWriter, CutsLongNamesAtTheLimitInAllThreeLines)
{
    struct NameCase {
        size_t length;
        size_t written;
    };
    // The cases surround the limit: 221 characters leave the array line at 254, 222 bring it to
    // 255, and 223 is the first length to lose a character.
    const NameCase cases[] = {{1, 1}, {221, 221}, {222, 222}, {223, 222}, {300, 222}, {5000, 222}};
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.length);
        SetUp();
        std::string name;
        for (size_t i = 0; i < c.length; ++i)
            name += static_cast<char>('a' + i % 26);
        ASSERT_EQ(write(name, 7, 3), FLT_SUCCESS);
        const std::string text = memkernel::fileContents(kPath);
        const std::string cut = name.substr(0, c.written);
        EXPECT_EQ(text, xbmtext::header(cut, 7, 3));
        // "static unsigned char " and "_bits[] = { " around the name.
        const size_t arrayLine = text.rfind('\n') + 1;
        // The array line has no line feed after it, so the last one in the text stands just before
        // it. The fixed parts have 21 and 12 characters, which makes 33.
        EXPECT_EQ(text.size() - arrayLine, c.written + 33);
        if (c.length >= 222) {
            EXPECT_EQ(text.size() - arrayLine, 255u);
        }
        expectReleased();
    }
}

TEST_F(HeaderWriter, ReportsEachKernelFailureAndReleasesTheBuffer)
{
    struct FailureCase {
        const char *label;
        Service service;
        int k;
        int32_t status;
        int writes;
    };
    // No write may happen when the allocation or the seek fails, so both come before it. A short
    // write still counts as one call.
    const FailureCase cases[] = {
        {"no text buffer", Service::alloc, 1, FLT_ERR_TEXT_MEMORY, 0},
        {"seek fails", Service::seek, 1, FLT_ERR_SEEK, 0},
        {"short write", Service::write, 1, FLT_ERR_WRITE, 1},
    };
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.label);
        SetUp();
        // The fault is set after SetUp, whose reset would otherwise come between it and the call
        // under test.
        memkernel::failCall(c.service, c.k);
        EXPECT_EQ(write("img", 10, 2), c.status);
        // Shows that the status came from the planned fault and not from some other failure.
        EXPECT_TRUE(memkernel::faultReached());
        EXPECT_EQ(memkernel::calls(Service::write), c.writes);
        expectReleased();
    }
}

} // namespace
