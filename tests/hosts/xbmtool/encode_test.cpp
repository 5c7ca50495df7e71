// SPDX-License-Identifier: MIT
// encode: PBM (P1, P4) and PNG of every colour type to XBM, --invert, the
// image name, size refusals, and that a failed encode leaves OUT as it was.
#include <gtest/gtest.h>
#include <png.h>

#include "fixtures.h"
#include "png_files.h"
#include "tool_runner.h"

namespace {

// kTenByThree as the module writes it, for an OUT named out.xbm.
const std::string kTenByThreeSaved = "#define out_xbm_width 10 \n"
                                     "#define out_xbm_height 3 \n"
                                     "static unsigned char out_xbm_bits[] = { \n"
                                     " 0x01 , 0x02 ,\n"
                                     " 0xff , 0x03 ,\n"
                                     " 0x00 , 0x00 }; \n";

// Decodes an XBM file with the tool and returns its P4 bytes.
std::string decodeToPbm(const std::string &xbm)
{
    // ASSERT_EQ can be used only in functions returning void, so this is EXPECT_EQ. After a
    // failure the caller still gets whatever was printed, and its own comparison fails as well.
    const RunResult r = runTool({"decode", xbm, "-"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    return r.out;
}

TEST(EncodePbm, PlainWithCommentsAndRawGiveTheSameText)
{
    ScratchFolder dir;
    // Plain PBM allows digits with or without blanks between them and comments between tokens;
    // this text uses all of these forms.
    writeFile(dir.file("plain.pbm"), "P1\n# a comment in the header\n10 3\n1 0 0 0 0 0 0 0 0 1\n"
                                     "# and one between rows\n1111111111\n0000000000\n");
    writeFile(dir.file("raw.pbm"), kTenByThreeP4);
    // Both inputs are written to the same OUT name because the name is part of the text, as
    // out_xbm. With different names the two results could not be compared with one constant.
    for (const char *in : {"plain.pbm", "raw.pbm"}) {
        const RunResult r = runTool({"encode", dir.file(in), dir.file("out.xbm")});
        ASSERT_EQ(r.exitStatus, 0) << in << ": " << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(readFile(dir.file("out.xbm")), kTenByThreeSaved) << in;
    }
}

TEST(EncodePbm, RawPaddingBitsDoNotReachTheFile)
{
    ScratchFolder dir;
    // Ten pixels leave six padding bits in a row's second byte, and here they are all set: 0x7f is
    // pixels 0 and 1 followed by six ones. Only the two pixels may count, so the value written is
    // 0x02, just as for 0x40.
    writeFile(dir.file("in.pbm"), bytes("P4\n10 3\n\x80\x7f\xff\xff\x00\x3f"));
    ASSERT_EQ(runTool({"encode", dir.file("in.pbm"), dir.file("out.xbm")}).exitStatus, 0);
    EXPECT_EQ(readFile(dir.file("out.xbm")), kTenByThreeSaved);
}

TEST(EncodePbm, InvertWritesTheComplement)
{
    ScratchFolder dir;
    writeFile(dir.file("in.pbm"), kTenByThreeP4);
    const RunResult r = runTool({"encode", "--invert", dir.file("in.pbm"), dir.file("out.xbm")});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::string text = readFile(dir.file("out.xbm"));
    // The complement covers whole bytes, padding included: 0x02 becomes 0xfd and 0x03 becomes
    // 0xfc, with the six unused high bits set. XBM readers ignore those bits, which the decode
    // below confirms.
    EXPECT_NE(text.find(" 0xfe , 0xfd ,\n 0x00 , 0xfc ,\n 0xff , 0xff }; \n"), std::string::npos) << text;
    // Decoded, every pixel is the complement; the padding stays clear.
    EXPECT_EQ(decodeToPbm(dir.file("out.xbm")), bytes("P4\n10 3\n\x7f\x80\x00\x00\xff\xc0"));
}

TEST(EncodePbm, ImageIsNamedAfterOutNotTheTemporaryFile)
{
    ScratchFolder dir;
    writeFile(dir.file("in.pbm"), kTenByThreeP4);
    // The space and both dots must turn into underscores to give a valid C identifier, while the
    // file itself keeps its name.
    const std::string out = dir.file("my pic.v2.xbm");
    ASSERT_EQ(runTool({"encode", dir.file("in.pbm"), out}).exitStatus, 0);
    // Searching backwards from position 0 can match only at the start, so the result is 0 exactly
    // when the text begins with these lines.
    EXPECT_EQ(readFile(out).rfind("#define my_pic_v2_xbm_width 10 \n#define my_pic_v2_xbm_height 3 \n"
                                  "static unsigned char my_pic_v2_xbm_bits[] = { \n",
                                  0),
              0u);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.pbm", "my pic.v2.xbm"}));
}

TEST(EncodePbm, RoundTripOfTheSampleIsExact)
{
    ScratchFolder dir;
    const std::string sample = toolUnderTest().sourceDir + "/examples/house.xbm";
    ASSERT_EQ(runTool({"decode", sample, dir.file("house.png")}).exitStatus, 0);
    // The new file has to be called house.xbm like the sample, since the identifiers inside come
    // from that name and the comparison is byte for byte. The route through PNG also shows that
    // neither conversion flips the colours.
    ASSERT_EQ(runTool({"encode", dir.file("house.png"), dir.file("house.xbm")}).exitStatus, 0);
    EXPECT_EQ(readFile(dir.file("house.xbm")), readFile(sample));
}

// A PNG test picture: which pixels are black, and the samples that stand
// for black and for white in this colour type. Pixels take the variants in
// turn, so every variant, the ones next to mid-grey included, is used.
struct PngCase {
    const char *label;
    int colourType;
    int bitDepth;
    bool interlaced;
    // An inner vector is one pixel: one sample for grey or a palette index, two for grey with
    // alpha, three for RGB and four for RGBA, in the range of bitDepth.
    std::vector<std::vector<uint32_t>> blacks;
    std::vector<std::vector<uint32_t>> whites;
    // Red, green and blue for each entry in turn, so three bytes an index.
    std::vector<uint8_t> palette = {};
    // One alpha byte for each palette entry, in the same order.
    std::vector<uint8_t> paletteAlpha = {};
    // The colour key of a picture without an alpha channel: one sample for grey, three for RGB.
    std::vector<uint16_t> transparent = {};
    // Ten is not a multiple of 8, so by default the rows end in padding.
    int width = 10;
    int height = 3;
};

// Diagonal stripes that shift from row to row: x = 0, 3, 6, 9 in row 0, then 1, 4, 7, then 2, 5,
// 8. Rows that are swapped or start at the wrong byte therefore show up as wrong pixels.
bool patternBlack(int x, int y)
{
    return (x + 2 * y) % 3 == 0 || (x == 9 && y == 0);
}

void PrintTo(const PngCase &c, std::ostream *os)
{
    *os << c.label;
}

class EncodePng : public ::testing::TestWithParam<PngCase> {};

// The picture is built from the pattern, encoded to XBM and decoded again to P4, and the pixels
// are compared with the same pattern. The check so covers the image and not the layout of the XBM
// text, but it relies on decode being right.
TEST_P(EncodePng, CompositesOnWhiteAndThresholdsAtMidGrey)
{
    const PngCase &c = GetParam();
    PngPicture picture;
    picture.width = c.width;
    picture.height = c.height;
    picture.colourType = c.colourType;
    picture.bitDepth = c.bitDepth;
    picture.interlaced = c.interlaced;
    picture.palette = c.palette;
    picture.paletteAlpha = c.paletteAlpha;
    picture.transparentColour = c.transparent;
    // Black and white pixels are counted separately and across rows, so each list is walked in
    // order. For Grey2 the black pixels at x = 0, 3, 6 take the samples 0, 1, 0.
    size_t blacks = 0;
    size_t whites = 0;
    for (int y = 0; y < c.height; ++y) {
        std::vector<uint32_t> row;
        for (int x = 0; x < c.width; ++x) {
            // Only the chosen branch advances its counter.
            const auto &pixel = patternBlack(x, y) ? c.blacks[blacks++ % c.blacks.size()]
                                                   : c.whites[whites++ % c.whites.size()];
            row.insert(row.end(), pixel.begin(), pixel.end());
        }
        picture.samples.push_back(row);
    }
    ScratchFolder dir;
    writePng(dir.file("in.png"), picture);

    const RunResult r = runTool({"encode", dir.file("in.png"), dir.file("out.xbm")});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const std::string pbm = decodeToPbm(dir.file("out.xbm"));
    const std::string header = "P4\n" + std::to_string(c.width) + " " + std::to_string(c.height) + "\n";
    ASSERT_EQ(pbm.substr(0, header.size()), header);
    // P4 rows start on a byte boundary, so the width is rounded up: 13 pixels take 2 bytes.
    const int rowBytes = (c.width + 7) / 8;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            // In the 13-pixel-wide picture, pixel 12 of row 1 is in byte 2 + 1 after the header,
            // at bit 3.
            const unsigned char byte = static_cast<unsigned char>(pbm[header.size() + y * rowBytes + x / 8]);
            EXPECT_EQ(((byte >> (7 - x % 8)) & 1) != 0, patternBlack(x, y)) << "pixel " << x << "," << y;
        }
    }
}

using S = std::vector<std::vector<uint32_t>>;

// The values sit on both sides of mid-grey at each depth: 7 and 8 of 15, 127 and 128 of 255, 32767
// and 32768 of 65535. Alpha is blended with white first: black at alpha 200 gives 255 - 200 = 55,
// still black, and at alpha 100 gives 155, white. Colours are weighted by brightness, so pure red
// and pure blue are black but pure green is white. The interlaced sizes are not multiples of 8,
// and at 2 x 3 pixels three of the seven passes are empty.
INSTANTIATE_TEST_SUITE_P(
    ColourTypes, EncodePng,
    ::testing::Values(
        PngCase{"Grey1", PNG_COLOR_TYPE_GRAY, 1, false, S{{0}}, S{{1}}},
        PngCase{"Grey2", PNG_COLOR_TYPE_GRAY, 2, false, S{{0}, {1}}, S{{2}, {3}}},
        PngCase{"Grey4", PNG_COLOR_TYPE_GRAY, 4, false, S{{7}}, S{{8}}},
        PngCase{"Grey8", PNG_COLOR_TYPE_GRAY, 8, false, S{{0}, {127}}, S{{128}, {255}}},
        PngCase{"Grey16", PNG_COLOR_TYPE_GRAY, 16, false, S{{32767}, {0}}, S{{32768}, {65535}}},
        // The transparent grey is white on white, however dark it is.
        PngCase{"Grey8Transparent", PNG_COLOR_TYPE_GRAY, 8, false, S{{127}}, S{{0}, {255}}, {}, {}, {0}},
        PngCase{"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, S{{0, 255}, {0, 200}, {127, 255}},
                S{{0, 0}, {0, 100}, {255, 255}, {128, 255}}},
        PngCase{"GreyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, S{{0, 65535}, {32767, 65535}},
                S{{0, 0}, {32768, 65535}}},
        PngCase{"Rgb8", PNG_COLOR_TYPE_RGB, 8, false,
                S{{10, 20, 30}, {200, 0, 0}, {0, 0, 255}, {127, 127, 127}},
                S{{255, 255, 0}, {0, 255, 0}, {128, 128, 128}}},
        PngCase{"Rgb16", PNG_COLOR_TYPE_RGB, 16, false, S{{0, 0, 65535}, {32767, 32767, 32767}},
                S{{32768, 32768, 32768}, {65535, 65535, 65535}}},
        PngCase{"Rgb8Transparent",
                PNG_COLOR_TYPE_RGB,
                8,
                false,
                S{{0, 0, 0}},
                S{{1, 2, 3}, {255, 255, 255}},
                {},
                {},
                {1, 2, 3}},
        PngCase{"Rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false,
                S{{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 0, 200}},
                S{{0, 0, 0, 0}, {0, 0, 0, 100}, {255, 255, 255, 255}}},
        PngCase{"Rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, S{{0, 0, 0, 65535}},
                S{{0, 0, 0, 0}, {65535, 65535, 65535, 65535}}},
        // Index 4 is black but fully transparent; index 5 black at 200/255.
        PngCase{"Palette8",
                PNG_COLOR_TYPE_PALETTE,
                8,
                false,
                S{{0}, {2}, {5}},
                S{{1}, {3}, {4}},
                {0, 0, 0, 255, 255, 255, 127, 127, 127, 128, 128, 128, 0, 0, 0, 0, 0, 0},
                {255, 255, 255, 255, 0, 200}},
        PngCase{"Palette2",
                PNG_COLOR_TYPE_PALETTE,
                2,
                false,
                S{{0}, {2}},
                S{{1}, {3}},
                {0, 0, 0, 255, 255, 255, 100, 100, 100, 200, 200, 200}},
        // The palette, not the index, decides: here index 1 is white.
        PngCase{
            "Palette1WhiteFirst", PNG_COLOR_TYPE_PALETTE, 1, false, S{{1}}, S{{0}}, {255, 255, 255, 0, 0, 0}},
        PngCase{"InterlacedRgb8",
                PNG_COLOR_TYPE_RGB,
                8,
                true,
                S{{0, 0, 0}, {100, 100, 100}},
                S{{255, 255, 255}, {200, 200, 200}},
                {},
                {},
                {},
                13,
                11},
        PngCase{"InterlacedGrey1Tiny", PNG_COLOR_TYPE_GRAY, 1, true, S{{0}}, S{{1}}, {}, {}, {}, 2, 3},
        PngCase{"InterlacedPalette4",
                PNG_COLOR_TYPE_PALETTE,
                4,
                true,
                S{{1}},
                S{{0}},
                {255, 255, 255, 0, 0, 0},
                {},
                {},
                9,
                17}),
    [](const ::testing::TestParamInfo<PngCase> &info) { return std::string(info.param.label); });

struct RefusedCase {
    const char *label;
    // This may hold zero bytes, and its size is what replaces SIZE in the expected words.
    std::string content;
    // After "xbmtool: FILE: ". A "*" stands for a message of libnetpbm or
    // libpng, whose wording is theirs.
    std::string words;
};

void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.label;
}

class EncodeRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(EncodeRefuses, WithOneLineAndLeavesOutAsItWas)
{
    const RefusedCase &c = GetParam();
    ScratchFolder dir;
    // The suffix says nothing about the format, so the tool has to recognise the input by its
    // content.
    const std::string in = dir.file("in.img");
    writeFile(in, c.content);
    writeFile(dir.file("out.xbm"), "precious");
    const RunResult r = runTool({"encode", in, dir.file("out.xbm")});
    std::string words = c.words;
    // The length is filled in here so that the table need not count bytes: the 300 x 300 case is
    // 19 bytes long and expects "its 19 bytes".
    if (const size_t size = words.find("SIZE"); size != std::string::npos)
        words.replace(size, 4, std::to_string(c.content.size()));
    EXPECT_EQ(r.exitStatus, 1);
    const std::string expected = "xbmtool: " + in + ": " + words + "\n";
    // With a star, the parts before and after it are compared separately and the library's words
    // between them are left open.
    if (const size_t star = expected.find('*'); star == std::string::npos) {
        EXPECT_EQ(r.err, expected);
    } else {
        const std::string head = expected.substr(0, star);
        const std::string tail = expected.substr(star + 1);
        EXPECT_EQ(r.err.substr(0, head.size()), head) << r.err;
        // The extra 1 demands at least one character in place of the star. This has to be an
        // assertion ahead of the next line, where the subtraction would wrap round on a message
        // shorter than the tail.
        ASSERT_GE(r.err.size(), head.size() + tail.size() + 1) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << r.err;
        // The first line feed must also be the last character, so a library message cannot spread
        // over several lines.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    EXPECT_EQ(readFile(dir.file("out.xbm")), "precious");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.img", "out.xbm"}));
}

// The declared size is checked before the pixels are read. A raw 20000 x 2000 image needs 2500
// bytes a row, 5000000 in all, and a plain 300 x 300 one needs 90000 digits. The two large PNG
// cases are both bare headers, yet 50000 x 50000 is reported as too large for XBM, so that limit
// is tested before the file's length. The truncated 10 x 3 and 4 x 4 images are small enough to
// pass these checks and fail in the library's reader instead.
INSTANTIATE_TEST_SUITE_P(
    Inputs, EncodeRefuses,
    ::testing::Values(
        RefusedCase{"NotAnImage", "hello\n",
                    "not a PBM, PGM or PPM (P1 to P6) or PNG image (FLT_ERR_NOT_THIS_FORMAT, -9)"},
        RefusedCase{"ArbitraryMap", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 1\nENDHDR\n\x01",
                    "not a PBM, PGM or PPM (P1 to P6) or PNG image (FLT_ERR_NOT_THIS_FORMAT, -9)"},
        RefusedCase{"TruncatedRaw", bytes("P4\n10 3\n\x80\x40"),
                    "not a readable PBM image: * (FLT_ERR_BAD_CONTENT, -37)"},
        RefusedCase{"RawDeclaresTooMuch", "P4\n20000 2000\n\x01",
                    "the file declares 20000 x 2000 pixels, more than its SIZE bytes can hold "
                    "(FLT_ERR_BAD_CONTENT, -37)"},
        RefusedCase{"PlainDeclaresTooMuch", "P1\n300 300\n0 1 0 1\n",
                    "the file declares 300 x 300 pixels, more than its SIZE bytes can hold "
                    "(FLT_ERR_BAD_CONTENT, -37)"},
        RefusedCase{"ZeroWidth", "P4\n0 3\n",
                    "the image size 0 x 3 is not a positive width and height (FLT_ERR_NOT_THIS_FORMAT, -9)"},
        RefusedCase{
            "PngTooLargeForXbm", pngHeaderOnly(50000, 50000, 1, PNG_COLOR_TYPE_GRAY),
            "an image of 50000 x 50000 pixels is too large for XBM text (FLT_ERR_NOT_THIS_FORMAT, -9)"},
        RefusedCase{"PngDeclaresTooMuch", pngHeaderOnly(20000, 20000, 1, PNG_COLOR_TYPE_GRAY),
                    "the file declares 20000 x 20000 pixels, more than its SIZE bytes can hold "
                    "(FLT_ERR_BAD_CONTENT, -37)"},
        RefusedCase{"PngTruncated", pngHeaderOnly(4, 4, 8, PNG_COLOR_TYPE_RGB),
                    "not a readable PNG image: * (FLT_ERR_BAD_CONTENT, -37)"}),
    [](const ::testing::TestParamInfo<RefusedCase> &info) { return std::string(info.param.label); });

TEST(Encode, WithoutOutLeavesNothingBehind)
{
    ScratchFolder dir;
    // The picture needs six data bytes and has one, so the encode fails after the header was
    // accepted. With no OUT beforehand, the folder must end up holding the input alone.
    writeFile(dir.file("in.pbm"), bytes("P4\n10 3\n\x80"));
    EXPECT_EQ(runTool({"encode", dir.file("in.pbm"), dir.file("out.xbm")}).exitStatus, 1);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.pbm"}));
}

TEST(Encode, MissingInputIsAnOpenFailure)
{
    ScratchFolder dir;
    // The failure line has to name the missing input rather than OUT, and give the system's reason
    // before the status.
    const RunResult r = runTool({"encode", dir.file("none.png"), dir.file("out.xbm")});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "xbmtool: " + dir.file("none.png") +
                         ": cannot open: No such file or directory (FLT_ERR_OPEN, -10)\n");
}

} // namespace
