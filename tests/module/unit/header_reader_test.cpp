// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "common/xbm_status.h"
#include "memory_file.h"
#include "read/xbm_read.h"

namespace {

using memkernel::Service;

// Feeds small XBM texts from memory to xbmReadHeader and checks the status, the size, the element
// type and the offset of the data. The tables share one test body, which also requires that the
// position is put back and the name released after success and failure alike. Further tests make a
// chosen allocation, seek or read fail by way of readWithFault. An array that is found but has no
// usable type or size gives FLT_ERR_NOT_THIS_FORMAT; a text that ends before the array and its
// brace are found gives FLT_ERR_BAD_CONTENT.
constexpr int32_t kFirstBrace = -1; // dataOffset: just past the text's first '{'

// One text and what the reader must make of it. The fields after status have defaults, so a
// failing case can leave them out; they are compared only when status is FLT_SUCCESS.
struct HeaderCase {
    const char *label;
    std::string text;
    int32_t status;
    int32_t width = 0;
    int32_t height = 0;
    // 1 stands for a char array and 0 for a short array.
    uint8_t elementType = 1;
    int32_t dataOffset = kFirstBrace;
};

// A char array rather than a std::string, so that sizeof gives its length plus the final NUL; a
// dataOffset below relies on this. It has to be wrapped in std::string before a literal can be
// added to it.
const char kDefines8x1[] = "#define img_width 8\n#define img_height 1\n";

// dataOffset needs to be given only when the first brace in the text is not the one that opens the
// array.
HeaderCase ok(const char *label, std::string text, int32_t width, int32_t height, uint8_t elementType,
              int32_t dataOffset = kFirstBrace)
{
    return HeaderCase{label, std::move(text), FLT_SUCCESS, width, height, elementType, dataOffset};
}

HeaderCase fails(const char *label, std::string text, int32_t status)
{
    return HeaderCase{label, std::move(text), status};
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const HeaderCase &c, std::ostream *out)
{
    *out << c.label;
}

// Has no state of its own; the three tables below run through the same body.
class HeaderReaderCases : public ::testing::TestWithParam<HeaderCase> {};

// Every case starts from the middle of the file, to show that the reader
// scans from offset 0 and puts the position back.
TEST_P(HeaderReaderCases, ReadsHeaderAndRestoresPosition)
{
    const HeaderCase &c = GetParam();
    const int32_t start = static_cast<int32_t>(c.text.size() / 2);
    const int32_t handle = memkernel::openBytes(c.text, start);
    XbmHeader header;
    // The fill keeps a field that was never written from passing by chance: invert must be set to
    // 0 by the reader, on failure as well.
    memset(&header, 0x5A, sizeof header);
    // Set apart from the fill, so that the reader does not start with a garbage pointer. The check
    // for null below then holds whether the reader never set a name or has cleared it.
    header.name = nullptr;

    EXPECT_EQ(xbmReadHeader(handle, &header), c.status);
    // Checked before the status is looked at, because a failed read of the header must restore the
    // position too.
    EXPECT_EQ(memkernel::position(handle), start);
    EXPECT_EQ(header.name, nullptr);
    EXPECT_EQ(header.invert, 0);
    EXPECT_EQ(memkernel::stats().liveAllocations, 0);
    EXPECT_EQ(memkernel::stats().badFrees, 0);
    // After a failure the size, type and offset are not part of what is promised, so they are not
    // compared.
    if (c.status != FLT_SUCCESS)
        return;
    EXPECT_EQ(header.width, c.width);
    EXPECT_EQ(header.height, c.height);
    EXPECT_EQ(header.elementType, c.elementType);
    // The offset counts bytes from the start of the file, carriage returns included, and points
    // just after the brace.
    const int32_t dataOffset =
        c.dataOffset == kFirstBrace ? static_cast<int32_t>(c.text.find('{') + 1) : c.dataOffset;
    EXPECT_EQ(header.dataOffset, dataOffset);
}

// Fills a line exactly: "#define" + 244 + "_ 1" is 7 + 244 + 3 = 254 characters, and "char " + 244
// + "_bits" is 5 + 244 + 5 = 254. The first sum works only because no blank follows #define.
const std::string kName244(244, 'n');
const std::string kName200(200, 'm');

// The type is searched for as plain text, comments included, in the part of the line ahead of the
// image name and "_bits". A short there wins over a char, and one inside the name or after it has
// no effect. Where neither word is found, as with int, the status is FLT_ERR_NOT_THIS_FORMAT.
INSTANTIATE_TEST_SUITE_P(
    ElementType, HeaderReaderCases,
    ::testing::Values(
        ok("UnsignedChar",
           "#define img_width 16\n#define img_height 2\nstatic unsigned char img_bits[] = {\n"
           " 0x01, 0x80,\n 0xff, 0x00 };\n",
           16, 2, 1),
        ok("UnsignedShort", std::string(kDefines8x1) + "static unsigned short img_bits[] = {\n 0x0001 };\n",
           8, 1, 0),
        ok("X10Short", std::string(kDefines8x1) + "static short img_bits[] = {\n 0x0001 };\n", 8, 1, 0),
        fails("IntArray", std::string(kDefines8x1) + "static unsigned int img_bits[] = {\n 0x01 };\n",
              FLT_ERR_NOT_THIS_FORMAT),
        fails("NoType", std::string(kDefines8x1) + "static img_bits[] = {\n 0x01 };\n",
              FLT_ERR_NOT_THIS_FORMAT),
        // "short" is looked for first.
        ok("ShortBeforeChar", std::string(kDefines8x1) + "/* char */ static unsigned short img_bits[] = {\n",
           8, 1, 0),
        // Only the text ahead of name + "_bits" says the type.
        ok("ShortInNameCharType",
           "#define shortx_width 8\n#define shortx_height 1\n"
           "static char shortx_bits[] = {\n 0x01 };\n",
           8, 1, 1),
        ok("ShortcutName",
           "#define shortcut_xbm_width 8\n#define shortcut_xbm_height 1\n"
           "static unsigned char shortcut_xbm_bits[] = {\n 0x01 };\n",
           8, 1, 1),
        ok("CharNameShortType",
           "#define char_width 8\n#define char_height 1\n"
           "static unsigned short char_bits[] = {\n",
           8, 1, 0),
        fails("ShortNameNoType", "#define short_width 8\n#define short_height 1\nstatic short_bits[] = {\n",
              FLT_ERR_NOT_THIS_FORMAT),
        ok("TypeAfterNameIgnored", std::string(kDefines8x1) + "static char img_bits[] = { /* short */\n", 8,
           1, 1)),
    [](const ::testing::TestParamInfo<HeaderCase> &info) { return std::string(info.param.label); });

// The first define that has both an underscore and a value names the image by the part before its
// last underscore: my_img_width gives my_img, and img_x_pos gives img_x, so img_bits is then not
// its array. Sizes go by the suffix alone, whatever the prefix, and the last one wins, as 24 does
// over 8. Values may be hex or octal: 0x10 and 020 both mean 16. A value without a number counts
// as 0 and is refused, while a negative one passes.
INSTANTIATE_TEST_SUITE_P(
    Defines, HeaderReaderCases,
    ::testing::Values(
        fails("SuffixIsCaseSensitive",
              "#define img_WIDTH 8\n#define img_height 1\nstatic char img_bits[] = {\n",
              FLT_ERR_NOT_THIS_FORMAT),
        fails("SuffixMustMatchWhole",
              "#define img_widths 8\n#define img_height 1\nstatic char img_bits[] = {\n",
              FLT_ERR_NOT_THIS_FORMAT),
        ok("EmptyImageName", "#define _width 8\n#define _height 1\nstatic char foo_bits[] = {\n", 8, 1, 1),
        ok("NameIsPrefixBeforeLastUnderscore",
           "#define my_img_width 8\n#define my_img_height 1\nstatic char my_img_bits[] = {\n", 8, 1, 1),
        fails("ArrayMustCarryImageName",
              "#define my_img_width 8\n#define my_img_height 1\nstatic char img_bits[] = {\n 0x00 };\n",
              FLT_ERR_BAD_CONTENT),
        ok("HexWidth", "#define img_width 0x10\n#define img_height 1\nstatic char img_bits[] = {\n", 16, 1,
           1),
        ok("OctalWidth", "#define img_width 020\n#define img_height 1\nstatic char img_bits[] = {\n", 16, 1,
           1),
        fails("NoUnderscoreIgnored", "#define WIDTH 16\n#define img_height 1\nstatic char img_bits[] = {\n",
              FLT_ERR_NOT_THIS_FORMAT),
        // The first define with an underscore names the image.
        fails("HotSpotFirstNamesImage",
              std::string("#define img_x_pos 3\n") + kDefines8x1 + "static char img_bits[] = {\n 0x00 };\n",
              FLT_ERR_BAD_CONTENT),
        ok("HotSpotLaterIgnored",
           std::string(kDefines8x1) +
               "#define img_x_hot 3\n#define img_y_hot 0\nstatic char img_bits[] = {\n",
           8, 1, 1),
        ok("AnyPrefixSetsWidthLaterWins",
           std::string(kDefines8x1) + "#define other_width 24\nstatic char img_bits[] = {\n", 24, 1, 1),
        fails("DefinesAfterArrayIgnored",
              "#define img_width 8\nstatic char img_bits[] = {\n#define img_height 1\n",
              FLT_ERR_NOT_THIS_FORMAT),
        ok("NegativeWidthPasses", "#define img_width -5\n#define img_height 2\nstatic char img_bits[] = {\n",
           -5, 2, 1),
        // A define without a value is skipped before it could name the image.
        ok("DefineWithoutValueSkipped",
           "#define\n#define img_width\n#define other_width 8\n#define other_height 1\n"
           "static char other_bits[] = {\n",
           8, 1, 1),
        fails("ValueWithoutNumberIsZero",
              "#define img_width abc\n#define img_height 1\nstatic char img_bits[] = {\n",
              FLT_ERR_NOT_THIS_FORMAT),
        ok("DefineAnywhereTabsAndOtherText",
           "/* an image */\nint unused;\n  /* x */ #define img_width 8\n#define\timg_height\t1\n"
           "static char img_bits[] = {\n",
           8, 1, 1),
        ok("LongName",
           "#define " + kName200 + "_width 8\n#define " + kName200 + "_height 1\nstatic char " + kName200 +
               "_bits[] = {\n",
           8, 1, 1),
        // The longest name a 254-character line can carry; its declaration
        // leaves no room for the brace.
        ok("LongestName",
           "#define" + kName244 + "_ 1\n#define a_width 8\n#define a_height 1\nchar " + kName244 +
               "_bits\n{\n",
           8, 1, 1)),
    [](const ::testing::TestParamInfo<HeaderCase> &info) { return std::string(info.param.label); });

// Kept as a string of its own because its size is part of the expected offset in the table below.
const std::string kBeforeArrayBeforeDefines = "static char img_bits[] = {\n";

// In ArrayBeforeDefinesSkipped the first brace belongs to the skipped line, so the offset is added
// up: 27 bytes for that line, 41 for the two defines and 26 up to and including the second brace,
// 94 in all. NoArray and NoBraceBeforeEnd have a valid size, which shows that a good size alone is
// not enough.
INSTANTIATE_TEST_SUITE_P(
    ArrayAndEnd, HeaderReaderCases,
    ::testing::Values(
        ok("BraceOnLaterLine",
           std::string(kDefines8x1) + "static char img_bits[] =\n\n   /* later */ {0x00 };\n", 8, 1, 1),
        ok("CrLfLines",
           "#define img_width 8\r\n#define img_height 1\r\nstatic char img_bits[] = {\r\n 0x00 };\r\n", 8, 1,
           1),
        // Before any define there is no image name, so the line is not the array.
        ok("ArrayBeforeDefinesSkipped",
           kBeforeArrayBeforeDefines + kDefines8x1 + "static char img_bits[] = {\n", 8, 1, 1,
           static_cast<int32_t>(kBeforeArrayBeforeDefines.size() + sizeof kDefines8x1 - 1 +
                                strlen("static char img_bits[] = {"))),
        fails("ZeroWidth", "#define img_width 0\n#define img_height 1\nstatic char img_bits[] = {\n",
              FLT_ERR_NOT_THIS_FORMAT),
        fails("ZeroHeight", "#define img_width 8\n#define img_height 0\nstatic char img_bits[] = {\n",
              FLT_ERR_NOT_THIS_FORMAT),
        fails("MissingHeight", "#define img_width 8\nstatic char img_bits[] = {\n", FLT_ERR_NOT_THIS_FORMAT),
        fails("NoArray", kDefines8x1, FLT_ERR_BAD_CONTENT),
        fails("NoBraceBeforeEnd", std::string(kDefines8x1) + "static char img_bits[] =\n",
              FLT_ERR_BAD_CONTENT),
        fails("EmptyFile", "", FLT_ERR_BAD_CONTENT),
        fails("PlainText", "hello\nworld\n", FLT_ERR_BAD_CONTENT),
        fails("ControlByte", "#define img_width 8\n#define img_height\f1\n", FLT_ERR_BAD_CONTENT)),
    [](const ::testing::TestParamInfo<HeaderCase> &info) { return std::string(info.param.label); });

// A complete header, so a failure in the tests below can come only from the planned fault.
const std::string kGoodHeader = std::string(kDefines8x1) + "static char img_bits[] = {\n 0x01 };\n";

// What is left after a faulted read, taken while the in-memory file is still at hand.
struct Outcome {
    int32_t status;
    int64_t position;
    bool nameNull;
    int liveAllocations;
};

// Reads kGoodHeader from offset 5 with the k-th call of a service failing.
Outcome readWithFault(Service service, int k)
{
    const int32_t handle = memkernel::openBytes(kGoodHeader, 5);
    // k counts from 1 and refers to calls of this one service.
    memkernel::failCall(service, k);
    XbmHeader header{};
    const int32_t status = xbmReadHeader(handle, &header);
    // Makes a k beyond the calls the reader makes fail the test, where it would otherwise go
    // unnoticed as an ordinary successful read.
    EXPECT_TRUE(memkernel::faultReached());
    return Outcome{status, memkernel::position(handle), header.name == nullptr,
                   memkernel::stats().liveAllocations};
}

TEST(HeaderReader, NameAllocationFailureRestoresPosition)
{
    // The failed allocation is the one for the name, so there is nothing to free, but the position
    // has already moved and must go back to 5.
    const Outcome out = readWithFault(Service::alloc, 1);
    EXPECT_EQ(out.status, FLT_ERR_TEXT_MEMORY);
    EXPECT_EQ(out.position, 5);
    EXPECT_TRUE(out.nameNull);
    EXPECT_EQ(out.liveAllocations, 0);
}

// Seek 1 asks for the position, seek 2 goes to offset 0; seeks 3 and 4 are
// the first line's position query and repositioning.
TEST(HeaderReader, FailedSeeksGiveSeekStatus)
{
    // The position is not compared for these two. If seek 1 fails, the reader has not learned
    // where to return to.
    for (int k : {1, 2}) {
        const Outcome out = readWithFault(Service::seek, k);
        EXPECT_EQ(out.status, FLT_ERR_SEEK) << "seek " << k;
    }
    // By now the old position is known and the name buffer exists, so a failure must both restore
    // the one and free the other.
    for (int k : {3, 4}) {
        const Outcome out = readWithFault(Service::seek, k);
        EXPECT_EQ(out.status, FLT_ERR_SEEK) << "seek " << k;
        EXPECT_EQ(out.position, 5) << "seek " << k;
        EXPECT_EQ(out.liveAllocations, 0);
    }
}

TEST(HeaderReader, ReadFailureRestoresPosition)
{
    // Each of the three must be reached, so a good run has to make at least three reads. The name
    // buffer has to be released whichever of them fails.
    for (int k : {1, 2, 3}) {
        const Outcome out = readWithFault(Service::read, k);
        EXPECT_EQ(out.status, FLT_ERR_READ) << "read " << k;
        EXPECT_EQ(out.position, 5) << "read " << k;
        EXPECT_TRUE(out.nameNull);
        EXPECT_EQ(out.liveAllocations, 0) << "read " << k;
    }
}

// Putting the position back is not checked: the header is complete by then.
TEST(HeaderReader, FailedFinalSeekStillSucceeds)
{
    const int32_t handle = memkernel::openBytes(kGoodHeader, 5);
    XbmHeader header{};
    ASSERT_EQ(xbmReadHeader(handle, &header), FLT_SUCCESS);
    // The number of seeks in a good run is also the number of its last seek, the one that puts the
    // position back. Counting it here keeps the test right if the text gets more lines.
    const int seeks = memkernel::calls(Service::seek);

    const Outcome out = readWithFault(Service::seek, seeks);
    // The position is left unchecked, since the seek that would restore it is the one that fails.
    EXPECT_EQ(out.status, FLT_SUCCESS);
    EXPECT_EQ(out.liveAllocations, 0);
}

} // namespace
