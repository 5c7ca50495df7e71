// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "entry/xbm_entry.h"
#include "memory_file.h"

namespace {

using memkernel::Service;

// Checks which byte strings xbmLooksLikeDxf takes for DXF text and where it leaves the file. The
// answer is yes when the first token is 999, or when it is 0 and the second is SECTION in any
// letter case; blanks, tabs and line ends separate tokens, and a NUL ends the text. One read of up
// to 1024 bytes is all it may use. The case tables go through sniff, which also checks the
// resources used, while the single tests at the end cover failed and short calls.
struct SniffCase {
    const char *label;
    std::string bytes;
    bool dxf;
};

// The answer together with the file position found after the call.
struct Sniffed {
    bool dxf;
    int64_t position;
};

// Sniffs from offset 3, to show that the sniff reads from the start.
Sniffed sniff(const std::string &bytes)
{
    const int32_t handle = memkernel::openBytes(bytes, 3);
    InfoRequest request{};
    request.fileHandle = handle;
    const bool dxf = xbmLooksLikeDxf(&request);
    // These checks run for each case in both tables: the buffer is allocated once and given back,
    // one read is made even for an empty file, and the caller's handle stays open.
    EXPECT_EQ(memkernel::stats().liveAllocations, 0);
    EXPECT_EQ(memkernel::calls(Service::alloc), 1);
    EXPECT_EQ(memkernel::calls(Service::read), 1);
    EXPECT_EQ(memkernel::stats().openHandles, 1);
    return Sniffed{dxf, memkernel::position(handle)};
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SniffCase &c, std::ostream *out)
{
    *out << c.label;
}

// Has no state of its own; it lets the Yes and No tables share one test body.
class DxfSniffCases : public ::testing::TestWithParam<SniffCase> {};

// Yes puts the file back at 0; no leaves it after the bytes read.
TEST_P(DxfSniffCases, AnswersAndPositions)
{
    const SniffCase &c = GetParam();
    const Sniffed got = sniff(c.bytes);
    EXPECT_EQ(got.dxf, c.dxf);
    // The smaller of the file size and 1024. SectionBeyond1024 has 1 + 1023 + 7 = 1031 bytes, so a
    // no leaves the position at 1024.
    const int64_t bytesRead = c.bytes.size() < 1024 ? static_cast<int64_t>(c.bytes.size()) : 1024;
    EXPECT_EQ(got.position, c.dxf ? 0 : bytesRead);
}

// Together with a three-character token this makes exactly 1024 bytes, one full read.
const std::string kSpaces1021(1021, ' ');

// 999 needs no second token, while 0 does. In SectionEndsAtByte1024 the sizes are 1 + 1016 + 7 =
// 1024, so the word just fits. SectionCutAtByte1024 adds an S as byte 1025, which is not read, and
// the token still counts as SECTION.
INSTANTIATE_TEST_SUITE_P(
    Yes, DxfSniffCases,
    ::testing::Values(SniffCase{"ZeroSection", "  0\nSECTION\n  2\nHEADER\n", true},
                      SniffCase{"ZeroSectionLowerCase", "0\nsection\n", true},
                      SniffCase{"ZeroSectionCrLfMixedCase", "\r\n0\r\nSeCtIoN\r\n", true},
                      SniffCase{"ZeroTabSection", "\t0\tSECTION", true},
                      SniffCase{"Comment999", "999\nwritten by hand\n", true},
                      // The sniff buffer holds stale bytes after these three: a scan past
                      // them would see "999" run on.
                      SniffCase{"Only999", "999", true},
                      SniffCase{"NulAfter999", std::string("999") + '\0' + "#define img_width 8\n", true},
                      // 1024 bytes, no NUL: the token ends with the bytes read.
                      SniffCase{"Full1024Bytes999", "999" + kSpaces1021, true},
                      SniffCase{"SectionEndsAtByte1024", "0" + std::string(1016, ' ') + "SECTION", true},
                      // The second token is cut by the 1024-byte read.
                      SniffCase{"SectionCutAtByte1024", "0" + std::string(1016, ' ') + "SECTIONS", true}),
    [](const ::testing::TestParamInfo<SniffCase> &info) { return std::string(info.param.label); });

// Tokens must match as a whole, so 9999, 999x and 00 fail although they begin like a match.
// Vertical tab and form feed do not separate tokens, which makes 0 and SECTION one word there. In
// SectionBeyond1024 the zero and its 1023 spaces fill the read, and no second token is seen.
INSTANTIATE_TEST_SUITE_P(
    No, DxfSniffCases,
    ::testing::Values(SniffCase{"ZeroEntities", "0\nENTITIES\n", false},
                      SniffCase{"ZeroVerticalTabSection", "0\vSECTION\n", false},
                      SniffCase{"ZeroFormFeedSection", "0\fSECTION\n", false},
                      SniffCase{"NulEndsText", std::string("0") + '\0' + "SECTION\n", false},
                      SniffCase{"SectionFirst", "SECTION\n0\n", false}, SniffCase{"OnlyZero", "0\n", false},
                      SniffCase{"Empty", "", false}, SniffCase{"OnlyBlanks", " \t\r\n", false},
                      SniffCase{"NulFirst", std::string(1, '\0') + "999", false},
                      SniffCase{"Four9s", "9999\n", false}, SniffCase{"NineNineNineX", "999x\n", false},
                      SniffCase{"DoubleZero", "00\nSECTION\n", false},
                      SniffCase{"ZeroSectionJoined", "0SECTION\n", false},
                      SniffCase{"XbmText", "#define img_width 8\n#define img_height 1\n", false},
                      SniffCase{"SectionBeyond1024", "0" + std::string(1023, ' ') + "SECTION", false},
                      SniffCase{"Full1024BytesNo", "998" + kSpaces1021, false}),
    [](const ::testing::TestParamInfo<SniffCase> &info) { return std::string(info.param.label); });

TEST(DxfSniff, AllocationFailureAnswersNoWithoutTouchingFile)
{
    // This text would give a yes, so the no below comes from the failed allocation. The start at
    // offset 2 would reveal a rewind to 0.
    const int32_t handle = memkernel::openBytes("999\n", 2);
    memkernel::failCall(Service::alloc, 1);
    InfoRequest request{};
    request.fileHandle = handle;
    EXPECT_FALSE(xbmLooksLikeDxf(&request));
    // Confirms that the planned failure was really met; otherwise the test could pass without
    // testing it.
    EXPECT_TRUE(memkernel::faultReached());
    EXPECT_EQ(memkernel::position(handle), 2);
    EXPECT_EQ(memkernel::calls(Service::read), 0);
    EXPECT_EQ(memkernel::calls(Service::seek), 0);
}

TEST(DxfSniff, FailedReadCountsAsNoText)
{
    const int32_t handle = memkernel::openBytes("999\n");
    // The allocation has succeeded by the time the read fails, so the buffer must still be freed
    // on this path.
    memkernel::failCall(Service::read, 1);
    InfoRequest request{};
    request.fileHandle = handle;
    EXPECT_FALSE(xbmLooksLikeDxf(&request));
    EXPECT_EQ(memkernel::stats().liveAllocations, 0);
}

// Only one read is made: a host that returns fewer bytes shows less text.
TEST(DxfSniff, OnlyBytesOfOneReadCount)
{
    const int32_t handle = memkernel::openBytes("0\nSECTION\n");
    // The read gives only "0\nSE", so the second token is SE and not SECTION. The position stays
    // at 4, just after those bytes, as for any other no.
    memkernel::limitReads(4);
    InfoRequest request{};
    request.fileHandle = handle;
    EXPECT_FALSE(xbmLooksLikeDxf(&request));
    EXPECT_EQ(memkernel::position(handle), 4);
}

} // namespace
