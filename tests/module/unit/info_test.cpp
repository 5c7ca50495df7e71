// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "common/xbm_status.h"
#include "entry/flt_entry.h"
#include "memory_file.h"

namespace {

using memkernel::Service;

// Fills FileInfo before a call, so a byte that differs afterwards was written. A filler of 0 could
// not show this for the two host fields, which a success sets to 0.
constexpr uint8_t kSentinel = 0xCD;

// Width and height are passed as text so that a case decides exactly what stands in the file. The
// array holds one value whatever the dimensions, which is enough because the expected sizes follow
// from the header alone.
std::string xbmText(const std::string &width, const std::string &height, const char *type = "unsigned char")
{
    return "#define img_width " + width + "\n#define img_height " + height + "\nstatic " + type +
           " img_bits[] = {\n 0x00 };\n";
}

struct InfoResult {
    int32_t status;
    FileInfo info;
    int64_t position;
};

// Opens the bytes with the position at the given offset, calls fltInfo once and returns what it
// left behind. The checks that hold for success and failure alike are made here, so the tests
// built on it need not repeat them.
InfoResult runInfo(const std::string &bytes, int32_t at = 0)
{
    const int32_t handle = memkernel::openBytes(bytes, at);
    InfoResult result{};
    // Has to follow the initialization of result, which sets info to zeros.
    memset(&result.info, kSentinel, sizeof result.info);
    InfoRequest request{};
    request.fileHandle = handle;
    request.fileInfo = &result.info;
    result.status = fltInfo(&request);
    result.position = memkernel::position(handle);
    // The handle belongs to the caller: fltInfo has to leave it open and release just its own
    // buffers.
    EXPECT_EQ(memkernel::calls(Service::close), 0);
    EXPECT_EQ(memkernel::stats().openHandles, 1);
    EXPECT_EQ(memkernel::stats().liveAllocations, 0);
    return result;
}

// Tells whether a byte offset falls in one of the seven fields of a success. Each is taken as four
// bytes wide, so a field at offset f covers f to f + 3; a new output field must be added to this
// list.
bool isWrittenField(size_t offset)
{
    for (size_t field :
         {offsetof(FileInfo, formatCode), offsetof(FileInfo, width), offsetof(FileInfo, height),
          offsetof(FileInfo, bitsPerPixel), offsetof(FileInfo, uncompressedSize),
          offsetof(FileInfo, hostField60), offsetof(FileInfo, hostField64)}) {
        if (offset >= field && offset < field + 4)
            return true;
    }
    return false;
}

// Byte offsets of FileInfo that no longer hold the sentinel, other than
// the seven fields a success writes (all of them when onlyUnwritten is false).
std::string changedBytes(const FileInfo &info, bool onlyUnwritten)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(&info);
    // Collects the offsets as text, so a failed comparison with "" prints which bytes were
    // changed.
    std::string changed;
    for (size_t i = 0; i < sizeof info; ++i) {
        if (bytes[i] != kSentinel && !(onlyUnwritten && isWrittenField(i)))
            changed += std::to_string(i) + " ";
    }
    return changed;
}

// The dimensions are kept as the text that goes into the file, and size is the expected
// uncompressedSize after any wrap to 32 bits.
struct SizeCase {
    const char *width;
    const char *height;
    uint32_t size;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SizeCase &c, std::ostream *out)
{
    *out << c.width << " x " << c.height;
}

class InfoSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(InfoSizes, FillsFieldsAndLeavesTheRest)
{
    const SizeCase &c = GetParam();
    const InfoResult got = runInfo(xbmText(c.width, c.height));
    ASSERT_EQ(got.status, FLT_SUCCESS);
    EXPECT_EQ(got.info.formatCode, 110);
    // Base 0 converts the text of the case itself, sign included, so "-1" has to arrive in the
    // field as -1.
    EXPECT_EQ(got.info.width, static_cast<int32_t>(strtol(c.width, nullptr, 0)));
    EXPECT_EQ(got.info.height, static_cast<int32_t>(strtol(c.height, nullptr, 0)));
    EXPECT_EQ(got.info.bitsPerPixel, 1);
    // For 33 x 3, (33 + 31) / 32 gives 2 units of 4 bytes, so 8 bytes a row and 24 in all. For
    // 65536 x 524288, 8192 bytes a row times the height is exactly 2 to the power 32, which wraps
    // to 0.
    EXPECT_EQ(got.info.uncompressedSize, c.size);
    EXPECT_EQ(got.info.hostField60, 0);
    EXPECT_EQ(got.info.hostField64, 0);
    // Leaves out the seven fields checked above; the other bytes, padding included, must still
    // hold the sentinel.
    EXPECT_EQ(changedBytes(got.info, true), "");
}

// Rows padded to 4 bytes, times the height, in unsigned 32-bit arithmetic.
INSTANTIATE_TEST_SUITE_P(InfoEntry, InfoSizes,
                         ::testing::Values(SizeCase{"16", "2", 8}, SizeCase{"1", "1", 4},
                                           SizeCase{"32", "1", 4}, SizeCase{"33", "3", 24},
                                           SizeCase{"2147483647", "2", 536870912u},
                                           // -1 is 4294967295 pixels: + 31 wraps.
                                           SizeCase{"-1", "1", 0}, SizeCase{"8", "-1", 0xFFFFFFFCu},
                                           SizeCase{"65536", "524288", 0}));

// The size counts pixels and not array values: 16 pixels take one padded row of 4 bytes, so two
// rows give 8, as with an array of char.
TEST(InfoEntry, SixteenBitImage)
{
    const InfoResult got = runInfo(xbmText("16", "2", "short"));
    ASSERT_EQ(got.status, FLT_SUCCESS);
    EXPECT_EQ(got.info.uncompressedSize, 8u);
}

// The label also becomes part of the test name, so it may hold only characters that gtest accepts
// there.
struct DeclineCase {
    const char *label;
    std::string bytes;
    int32_t status;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DeclineCase &c, std::ostream *out)
{
    *out << c.label;
}

class InfoDeclines : public ::testing::TestWithParam<DeclineCase> {};

TEST_P(InfoDeclines, LeavesFileInfoUntouched)
{
    const DeclineCase &c = GetParam();
    const InfoResult got = runInfo(c.bytes);
    EXPECT_EQ(got.status, c.status);
    // Passing false makes the seven output fields count too, so a failure may not leave even a
    // partly filled FileInfo.
    EXPECT_EQ(changedBytes(got.info, false), "");
}

// The two DXF cases carry a complete image header behind their first lines, so the DXF check must
// be what declines them. An int array or a height of 0 is a readable header of an unsupported
// kind, while text without a header is bad content.
INSTANTIATE_TEST_SUITE_P(
    InfoEntry, InfoDeclines,
    ::testing::Values(DeclineCase{"DxfSection", "  0\nSECTION\n" + xbmText("8", "1"),
                                  FLT_ERR_NOT_THIS_FORMAT},
                      DeclineCase{"DxfComment", "999\n" + xbmText("8", "1"), FLT_ERR_NOT_THIS_FORMAT},
                      DeclineCase{"IntArray", xbmText("8", "1", "int"), FLT_ERR_NOT_THIS_FORMAT},
                      DeclineCase{"ZeroHeight", xbmText("8", "0"), FLT_ERR_NOT_THIS_FORMAT},
                      DeclineCase{"Empty", "", FLT_ERR_BAD_CONTENT},
                      DeclineCase{"PlainText", "just some words\nand more\n", FLT_ERR_BAD_CONTENT}),
    [](const ::testing::TestParamInfo<DeclineCase> &info) { return std::string(info.param.label); });

// Not DXF after all: the header reader decides.
TEST(InfoEntry, ZeroEntitiesIsNotDxf)
{
    const InfoResult got = runInfo("0\nENTITIES\n" + xbmText("8", "3"));
    ASSERT_EQ(got.status, FLT_SUCCESS);
    EXPECT_EQ(got.info.height, 3);
}

// The position is where the sniff's read left it; a DXF file goes back to 0.
TEST(InfoEntry, PositionAfterCall)
{
    const std::string small = xbmText("8", "1");
    // The starting offset 7 has no influence, because the sniff reads from the start of the file.
    // The small file has 86 bytes, fewer than the sniff asks for, so the position ends at its
    // size.
    EXPECT_EQ(runInfo(small, 7).position, static_cast<int64_t>(small.size()));
    const std::string large = xbmText("8", "1") + std::string(2000, ' ');
    // This file has 2086 bytes, so the sniff's read stops at its limit of 1024.
    EXPECT_EQ(runInfo(large, 7).position, 1024);
    EXPECT_EQ(runInfo("999\n", 2).position, 0);
}

// Without a sniff buffer, the header reader alone decides, even on DXF text.
TEST(InfoEntry, SniffAllocationFailureIsNoError)
{
    const int32_t handle = memkernel::openBytes("0\nSECTION\n" + xbmText("8", "1"));
    // The fault must be set between opening the file and the call, which is why this test does not
    // go through runInfo.
    memkernel::failCall(Service::alloc, 1);
    FileInfo info;
    memset(&info, kSentinel, sizeof info);
    InfoRequest request{};
    request.fileHandle = handle;
    request.fileInfo = &info;
    EXPECT_EQ(fltInfo(&request), FLT_SUCCESS);
    EXPECT_TRUE(memkernel::faultReached());
    EXPECT_EQ(info.width, 8);
    EXPECT_EQ(memkernel::stats().liveAllocations, 0);
}

// Seek 1 is the sniff's; seeks 2 and 3 are the header reader's position
// query and seek to offset 0.
TEST(InfoEntry, HeaderSeekFailureLeavesFileInfoUntouched)
{
    for (int k : {2, 3}) {
        const int32_t handle = memkernel::openBytes(xbmText("8", "1"));
        memkernel::failCall(Service::seek, k);
        FileInfo info;
        memset(&info, kSentinel, sizeof info);
        InfoRequest request{};
        request.fileHandle = handle;
        request.fileInfo = &info;
        EXPECT_EQ(fltInfo(&request), FLT_ERR_SEEK) << "seek " << k;
        // The fields may be filled only after the header has been read, or a failed seek would
        // leave some of them changed.
        EXPECT_EQ(changedBytes(info, false), "") << "seek " << k;
    }
}

} // namespace
