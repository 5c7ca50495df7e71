// SPDX-License-Identifier: MIT
// encode of PGM and PPM: every form of a picture gives the same XBM under
// every tone rule, the threshold's edges, the refused values, and
// dithering's grey.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "grey_pictures.h"
#include "tool_runner.h"

namespace {

using Args = std::vector<std::string>;

// The tone options every comparison runs under.
const std::vector<Args> kRules = {
    {},           {"--threshold=0"},       {"--threshold=37"}, {"--threshold", "100"},
    {"--dither"}, {"--dither", "--invert"}};

// Runs encode under one fixed image name, pic. The name is part of the XBM text, so without it
// files from differently named outputs could not be compared byte for byte. A failed run is
// reported with its input, and the words on standard error must be empty too, so a warning also
// fails the test.
std::string encodeWith(const Args &options, const std::string &in, const std::string &out)
{
    Args args{"encode", "--name", "pic"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {in, out});
    const RunResult r = runTool(args);
    EXPECT_EQ(r.exitStatus, 0) << in << ": " << r.err;
    EXPECT_EQ(r.err, "");
    return readFile(out);
}

// Reads an XBM back through the tool's own decode, which writes P4 to standard output, and hands
// those bytes to pbmPixels. If decode fails, the result is likely empty, so callers check the row
// count before they index a row.
std::vector<std::vector<bool>> decodedPixels(const std::string &xbm)
{
    const RunResult r = runTool({"decode", xbm, "-"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    return pbmPixels(r.out);
}

// Greys near every edge the rules have: black, mid-grey, white.
GreyPicture testPicture(uint32_t scale)
{
    // The maxval grows with the samples: scale 257 gives 65535, which makes netpbmBytes write two
    // bytes per raw sample, while every grey stays the same share of white.
    GreyPicture picture{23, 5, 255 * scale, false, {}};
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t grey = static_cast<uint32_t>((x * 11 + y * 37) % 256);
            // Every fourth diagonal is replaced by 127 on even rows and 128 on odd ones, the two
            // greys on either side of half of 255. At scale 1, (0,0) gives 127 and (3,1) gives
            // 128, while (1,0) keeps its spread grey, 11.
            const uint32_t edge = (x + y) % 4 == 0 ? 127 + static_cast<uint32_t>(y % 2) : grey;
            picture.samples.push_back(edge * scale);
        }
    }
    return picture;
}

// The raw PGM serves as the reference: under each rule, the other five files must encode to
// exactly its text. The references are then compared with one another, rule by rule.
TEST(EncodeGrey, EveryFormOfAPictureGivesTheSameXbm)
{
    ScratchFolder dir;
    const GreyPicture grey = testPicture(1);
    writeFile(dir.file("plain.pgm"), netpbmBytes(grey, true));
    writeFile(dir.file("raw.pgm"), netpbmBytes(grey, false));
    writeFile(dir.file("plain.ppm"), netpbmBytes(asColour(grey), true));
    writeFile(dir.file("raw.ppm"), netpbmBytes(asColour(grey), false));
    // At 16 bits, each grey times 257 is the same fraction of white.
    writeFile(dir.file("wide.pgm"), netpbmBytes(testPicture(257), false));
    writeFile(dir.file("wide.ppm"), netpbmBytes(asColour(testPicture(257)), true));
    std::vector<std::string> texts;
    for (const Args &rule : kRules) {
        // Encoded afresh for each rule, since out.xbm and expected.xbm are overwritten on every
        // turn and only the returned text is kept.
        const std::string expected = encodeWith(rule, dir.file("raw.pgm"), dir.file("expected.xbm"));
        for (const char *in : {"plain.pgm", "plain.ppm", "raw.ppm", "wide.pgm", "wide.ppm"})
            EXPECT_EQ(encodeWith(rule, dir.file(in), dir.file("out.xbm")), expected)
                << in << " " << ::testing::PrintToString(rule);
        texts.push_back(expected);
    }
    // Each rule makes its own picture of it.
    for (size_t i = 0; i < texts.size(); ++i) {
        // Without this check the test would still pass if encode ignored its tone options, because
        // all the forms would then agree on one and the same picture. A new entry in kRules must
        // therefore give a picture that differs from those of all the others.
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_NE(texts[i], texts[j])
                << ::testing::PrintToString(kRules[i]) << " and " << ::testing::PrintToString(kRules[j]);
    }
}

// One run of encode on a single row of pixels. The label becomes part of the test's name, so it
// must be unique in the suite and hold only letters and digits.
struct EdgeCase {
    const char *label;
    std::string input; // a picture of one row
    Args options;
    // One entry per pixel from left to right, true for black in the XBM, thus after any --invert.
    std::vector<bool> black;
};

// GoogleTest finds this overload by the type of its argument and prints the label when a case
// fails, in place of a dump of the struct's bytes.
void PrintTo(const EdgeCase &c, std::ostream *os)
{
    *os << c.label;
}

class ThresholdEdges : public ::testing::TestWithParam<EdgeCase> {};

// Each case goes through encode and back through decode, so what is compared is the pixels and not
// the text of the XBM.
TEST_P(ThresholdEdges, BlackExactlyBelowThePercent)
{
    const EdgeCase &c = GetParam();
    ScratchFolder dir;
    writeFile(dir.file("in.img"), c.input);
    Args args{"encode"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {dir.file("in.img"), dir.file("out.xbm")});
    const RunResult r = runTool(args);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const auto pixels = decodedPixels(dir.file("out.xbm"));
    // This has to be an ASSERT: pixels[0] below would be out of bounds if the decoded picture came
    // back empty.
    ASSERT_EQ(pixels.size(), 1u);
    // Comparing whole vectors checks the width as well, since pbmPixels leaves out the padding
    // bits at the end of a row.
    EXPECT_EQ(pixels[0], c.black);
}

// Most cases put samples on both sides of a cut. At the default, half of 255 is 127.5, so 127 is
// black and 128 white. Leading zeros must not mean octal: 0050 read so would be 40%, a cut at 102,
// and 127 would turn white. Threshold 0 leaves nothing black, not even a PBM's black pixels, and
// 100 leaves only full white. InvertedAt20 decides first and flips after: 50 is black and 51
// white, which come out as white and black.
INSTANTIATE_TEST_SUITE_P(
    Cases, ThresholdEdges,
    ::testing::Values(
        // 51 is exactly 20% of 255: not below it.
        EdgeCase{"Grey8At20",
                 "P2\n5 1\n255\n0 50 51 52 255\n",
                 {"--threshold=20"},
                 {true, true, false, false, false}},
        EdgeCase{"Grey8AtTheDefault", "P2\n4 1\n255\n0 127 128 255\n", {}, {true, true, false, false}},
        EdgeCase{"Grey8At50",
                 bytes("P5\n4 1\n255\n\x00\x7f\x80\xff"),
                 {"--threshold=50"},
                 {true, true, false, false}},
        EdgeCase{"Grey8AtLeadingZeros",
                 "P2\n4 1\n255\n0 127 128 255\n",
                 {"--threshold=0050"},
                 {true, true, false, false}},
        EdgeCase{"Grey8At0", "P2\n3 1\n255\n0 1 255\n", {"--threshold=0"}, {false, false, false}},
        EdgeCase{
            "Grey8At100", "P2\n4 1\n255\n0 254 255 255\n", {"--threshold=100"}, {true, true, false, false}},
        EdgeCase{"Grey16AtTheDefault", "P2\n3 1\n65535\n32767 32768 0\n", {}, {true, false, true}},
        // 1% of 65535 is 655.35.
        EdgeCase{"Grey16At1", "P2\n3 1\n65535\n655 656 0\n", {"--threshold=1"}, {true, false, true}},
        EdgeCase{"Grey16At100", "P2\n2 1\n65535\n65534 65535\n", {"--threshold=100"}, {true, false}},
        // 50 of 100 is 32767.5 of 65535, below the cut at 32768.
        EdgeCase{"Maxval100AtTheDefault", "P2\n3 1\n100\n49 50 51\n", {}, {true, true, false}},
        EdgeCase{"Maxval1", "P2\n2 1\n1\n0 1\n", {"--threshold=100"}, {true, false}},
        // Red is 29.9% of white, green 58.7%, blue 11.4%.
        EdgeCase{
            "ColourAt30", "P3\n3 1\n255\n255 0 0 0 255 0 0 0 255\n", {"--threshold=30"}, {true, false, true}},
        EdgeCase{"ColourAt29",
                 "P3\n3 1\n255\n255 0 0 0 255 0 0 0 255\n",
                 {"--threshold=29"},
                 {false, false, true}},
        EdgeCase{"ColourAt59",
                 bytes("P6\n3 1\n255\n\xff\x00\x00\x00\xff\x00\x00\x00\xff"),
                 {"--threshold=59"},
                 {true, true, true}},
        EdgeCase{"PbmAt0", "P1\n3 1\n1 0 1\n", {"--threshold=0"}, {false, false, false}},
        EdgeCase{"PbmAt1", "P1\n3 1\n1 0 1\n", {"--threshold=1"}, {true, false, true}},
        EdgeCase{"PbmAt100", "P1\n3 1\n1 0 1\n", {"--threshold=100"}, {true, false, true}},
        EdgeCase{"PbmDithered", "P1\n3 1\n1 0 1\n", {"--dither"}, {true, false, true}},
        EdgeCase{"InvertedAt20",
                 "P2\n3 1\n255\n50 51 255\n",
                 {"--threshold=20", "--invert"},
                 {false, true, true}}),
    [](const ::testing::TestParamInfo<EdgeCase> &info) { return std::string(info.param.label); });

// A command line that must fail before any output is made. The options begin with the command
// itself, because some cases concern decode.
struct RefusedOptions {
    const char *label;
    Args options;
    std::string words; // after "xbmtool: "
};

void PrintTo(const RefusedOptions &c, std::ostream *os)
{
    *os << c.label;
}

class ToneOptionsRefused : public ::testing::TestWithParam<RefusedOptions> {};

// Every case runs twice, once over an output that exists and once towards one that does not, so
// that neither a truncated old file nor a stray new one can go unnoticed.
TEST_P(ToneOptionsRefused, InOneLineWithNoOut)
{
    const RefusedOptions &c = GetParam();
    ScratchFolder dir;
    // The picture is a valid one, so the refusal can only come from the options. Status 2 marks a
    // usage error, where a bad input file ends in 1.
    writeFile(dir.file("in.pgm"), "P2\n1 1\n255\n0\n");
    writeFile(dir.file("kept.xbm"), "precious");
    for (const char *out : {"kept.xbm", "new.xbm"}) {
        Args args = c.options;
        args.insert(args.end(), {dir.file("in.pgm"), dir.file(out)});
        const RunResult r = runTool(args);
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_EQ(r.err, "xbmtool: " + c.words + " (try 'xbmtool --help')\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(readFile(dir.file("kept.xbm")), "precious");
    // The whole folder is listed, so a temporary file left behind would fail the test just as
    // new.xbm would.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.pgm", "kept.xbm"}));
}

// The cases append the value just as it was typed, since the message must quote it unchanged.
const std::string kNotAPercent = "--threshold takes a whole percent from 0 to 100, not ";

// Huge has twenty digits, more than 64 bits can hold, so a value that wrapped round or was cut
// short would show in the message. Word passes its value as a separate argument, the others after
// an equals sign. An empty value has words of its own, as there is nothing to quote.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToneOptionsRefused,
    ::testing::Values(
        RefusedOptions{"Above100", {"encode", "--threshold=101"}, kNotAPercent + "101"},
        RefusedOptions{"Negative", {"encode", "--threshold=-1"}, kNotAPercent + "-1"},
        RefusedOptions{"Fraction", {"encode", "--threshold=50.5"}, kNotAPercent + "50.5"},
        RefusedOptions{"Signed", {"encode", "--threshold=+5"}, kNotAPercent + "+5"},
        RefusedOptions{
            "Huge", {"encode", "--threshold=99999999999999999999"}, kNotAPercent + "99999999999999999999"},
        RefusedOptions{"Word", {"encode", "--threshold", "half"}, kNotAPercent + "half"},
        RefusedOptions{"Empty", {"encode", "--threshold="}, "--threshold needs a percent, 0 to 100"},
        RefusedOptions{"WithDither",
                       {"encode", "--dither", "--threshold=40"},
                       "--dither and --threshold exclude each other: dithering keeps each area's "
                       "grey, deciding every pixel at half of white with the error carried on"},
        RefusedOptions{
            "ThresholdForDecode", {"decode", "--threshold=40"}, "--threshold applies to encode only"},
        RefusedOptions{"DitherForDecode", {"decode", "--dither"}, "--dither applies to encode only"}),
    [](const ::testing::TestParamInfo<RefusedOptions> &info) { return std::string(info.param.label); });

// Dithers flat squares of one grey and counts the white pixels, whose share must come close to
// grey / 255. For grey 64 that is 4096 * 64 / 255, about 1028 whites, give or take 40.96.
TEST(EncodeGrey, DitheringKeepsEachAreasGrey)
{
    ScratchFolder dir;
    for (uint32_t grey : {0u, 1u, 64u, 128u, 191u, 254u, 255u}) {
        GreyPicture flat{64, 64, 255, false, std::vector<uint32_t>(64 * 64, grey)};
        writeFile(dir.file("flat.pgm"), netpbmBytes(flat, false));
        const RunResult r = runTool({"encode", "--dither", dir.file("flat.pgm"), dir.file("flat.xbm")});
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        size_t whites = 0;
        for (const auto &row : decodedPixels(dir.file("flat.xbm")))
            for (bool black : row)
                whites += black ? 0 : 1;
        const double expected = 64.0 * 64.0 * grey / 255.0;
        // What error reaches past the edges is lost, as in every
        // Floyd-Steinberg: within 1% of the pixels here.
        EXPECT_NEAR(static_cast<double>(whites), expected, 64.0 * 64.0 / 100) << "grey " << grey;
        // Pure black and pure white leave no error to carry on, so here the count must be exact: 0
        // or 4096.
        if (grey == 0 || grey == 255) {
            EXPECT_EQ(static_cast<double>(whites), expected) << "grey " << grey;
        }
    }
}

// Encodes two pictures one by one and then both in a single run with -o, and expects the same
// bytes. The batch writes to a folder of its own, so it cannot overwrite the files it is compared
// with. The file names must match in both folders, because without --name the image name in the
// text comes from the output's name.
TEST(EncodeGrey, BatchTakesTheToneRule)
{
    ScratchFolder dir;
    const GreyPicture ramp = greyRamp(40, 6, 255);
    writeFile(dir.file("ramp.pgm"), netpbmBytes(ramp, false));
    writeFile(dir.file("tint.ppm"), netpbmBytes(asColour(ramp), false));
    ASSERT_EQ(runTool({"encode", "--dither", dir.file("ramp.pgm"), dir.file("ramp.xbm")}).exitStatus, 0);
    ASSERT_EQ(runTool({"encode", "--dither", dir.file("tint.ppm"), dir.file("tint.xbm")}).exitStatus, 0);
    ScratchFolder out;
    const RunResult r =
        runTool({"encode", "--dither", "-o", out.path(), dir.file("ramp.pgm"), dir.file("tint.ppm")});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(readFile(out.file("ramp.xbm")), readFile(dir.file("ramp.xbm")));
    EXPECT_EQ(readFile(out.file("tint.xbm")), readFile(dir.file("tint.xbm")));
}

// The second sample, 10, exceeds the maxval of 9, so the header reads well and the fault shows
// only in the pixels.
TEST(EncodeGrey, RefusesABrokenGreymapInOneLine)
{
    ScratchFolder dir;
    writeFile(dir.file("in.pgm"), "P2\n2 1\n9\n3 10\n");
    const RunResult r = runTool({"encode", dir.file("in.pgm"), dir.file("out.xbm")});
    EXPECT_EQ(r.exitStatus, 1);
    const std::string head = "xbmtool: " + dir.file("in.pgm") + ": not a readable PGM image: ";
    // Only the start of the message is fixed; the reason after it may be worded freely. rfind with
    // position 0 can match nowhere but at the start.
    EXPECT_EQ(r.err.rfind(head, 0), 0u) << r.err;
    // The first newline must also be the last character, which makes the message exactly one line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.pgm"}));
}

} // namespace
