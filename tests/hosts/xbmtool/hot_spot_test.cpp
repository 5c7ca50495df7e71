// SPDX-License-Identifier: MIT
// Hot spots: read from the defines ahead of the array as libX11 reads them,
// told by info and show, and written by encode --hot-spot after the height
// line, the rest of the text as without it.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "tool_runner.h"

namespace {

// Builds an XBM with the pixels of kTenByThree and puts the given lines between the height line
// and the array, where hot spot defines count. Each line passed in must end in its own newline, or
// the array's declaration would run on from it.
std::string cursor(const std::string &hotLines)
{
    return "#define c_width 10\n#define c_height 3\n" + hotLines +
           "static unsigned char c_bits[] = {\n   0x01, 0x02, 0xff, 0x03, 0x00, 0xfc };\n";
}

// One XBM text and what info should tell of it in both output forms. With no hot spot, text is
// empty and tsv is a lone tab, since the two fields stay in the line but are empty.
struct SpotCase {
    const char *label;
    std::string content;
    std::string text; // what info's line ends in
    std::string tsv;  // the last two fields
};

void PrintTo(const SpotCase &c, std::ostream *os)
{
    *os << c.label;
}

class HotSpotRead : public ::testing::TestWithParam<SpotCase> {};

// Runs info twice on the same file, once for people and once as TSV, and compares the whole line
// each time, so that the fields before the hot spot are checked as well.
TEST_P(HotSpotRead, AsLibX11ReadsIt)
{
    const SpotCase &c = GetParam();
    ScratchFolder dir;
    const std::string in = dir.file("c.xbm");
    writeFile(in, c.content);
    const RunResult text = runTool({"info", in});
    EXPECT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_EQ(text.out,
              in + ": XBM image, 10 x 3 pixels, 1 bit per pixel, 12 bytes uncompressed" + c.text + "\n");
    const RunResult tsv = runTool({"info", "--format=tsv", in});
    EXPECT_EQ(tsv.out, in + "\t10\t3\t8\tFLT_SUCCESS\t" + c.tsv + "\n");
    EXPECT_EQ(text.err + tsv.err, "");
}

// A coordinate that no define sets is told as -1 when the other one is set. Indented holds two
// lines that must both be ignored: had either counted, info would tell 3,-1 or -1,1 and not an
// empty hot spot. LaterWins replaces x alone, and y keeps its 1.
INSTANTIATE_TEST_SUITE_P(
    Defines, HotSpotRead,
    ::testing::Values(
        SpotCase{"None", cursor(""), "", "\t"},
        SpotCase{"Both", cursor("#define c_x_hot 7\n#define c_y_hot 1\n"), ", hot spot 7,1", "7\t1"},
        // -1,-1 alone means none: one coordinate is still told.
        SpotCase{"XOnly", cursor("#define c_x_hot 3\n"), ", hot spot 3,-1", "3\t-1"},
        SpotCase{"LaterWins", cursor("#define c_x_hot 1\n#define c_y_hot 1\n#define c_x_hot 2\n"),
                 ", hot spot 2,1", "2\t1"},
        // Any prefix, none even, and the hot spot need not lie in the image.
        SpotCase{"NoPrefix", cursor("#define x_hot 40\n#define y_hot 50\n"), ", hot spot 40,50", "40\t50"},
        // scanf's %d: decimal digits only, so 0x10 is 0.
        SpotCase{"HexIsZero", cursor("#define c_x_hot 0x10\n#define c_y_hot 2\n"), ", hot spot 0,2", "0\t2"},
        // "#define" must open the line; the suffix is case-sensitive.
        SpotCase{"Indented", cursor("  #define c_x_hot 3\n#define c_Y_HOT 1\n"), "", "\t"},
        // Only the defines ahead of the array count.
        SpotCase{"AfterTheArray", cursor("") + "#define c_x_hot 1\n#define c_y_hot 1\n", "", "\t"}),
    [](const ::testing::TestParamInfo<SpotCase> &info) { return std::string(info.param.label); });

// The mark also tells the colour beneath it: @ stands on a black pixel and + on a white one. One
// spot of each colour is therefore shown, both in the same file, written anew in between.
TEST(HotSpotShow, NamesItAndAsciiMarksItsPixel)
{
    ScratchFolder dir;
    const std::string in = dir.file("c.xbm");
    // (9,0) is black, (1,2) white.
    writeFile(in, cursor("#define c_x_hot 9\n#define c_y_hot 0\n"));
    RunResult r = runTool({"show", "--ascii", in});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, in + ": 10 x 3 pixels, hot spot 9,0\n#........@\n##########\n..........\n");
    writeFile(in, cursor("#define c_x_hot 1\n#define c_y_hot 2\n"));
    r = runTool({"show", "--ascii", in});
    EXPECT_EQ(r.out, in + ": 10 x 3 pixels, hot spot 1,2\n#........#\n##########\n.+........\n");
}

// kTenByThree's pixels as plain PBM, for encode.
const std::string kTenByThreeP1 = "P1\n10 3\n1 0 0 0 0 0 0 0 0 1\n1 1 1 1 1 1 1 1 1 1\n0 0 0 0 0 0 0 0 0 0\n";

// Makes the expected text from savedTenByThree, so the test holds everything but the two added
// lines to the form without a hot spot.
std::string withHotSpot(const std::string &name, int x, int y)
{
    std::string text = savedTenByThree(name);
    // The inner find stops at the end of the width line and the outer one at the end of the height
    // line; one further is the start of the array's declaration, where the new lines go in.
    const size_t afterHeight = text.find('\n', text.find('\n') + 1) + 1;
    text.insert(afterHeight, "#define " + name + "_x_hot " + std::to_string(x) + "\n#define " + name +
                                 "_y_hot " + std::to_string(y) + "\n");
    return text;
}

// The spots are the first pixel, the last one (9,2 in a 10 x 3 image) and one in between, so both
// ends of the permitted range are covered.
TEST(HotSpotEncode, WritesTwoLinesAfterTheHeightLineAndNothingElseChanges)
{
    ScratchFolder dir;
    writeFile(dir.file("in.pbm"), kTenByThreeP1);
    for (const auto &[x, y] : {std::pair{0, 0}, std::pair{9, 2}, std::pair{4, 1}}) {
        const std::string spot = std::to_string(x) + "," + std::to_string(y);
        const RunResult r = runTool({"encode", "--hot-spot", spot, dir.file("in.pbm"), dir.file("out.xbm")});
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.err, "");
        // No --name is given here, so the image name is made from the output's file name: out.xbm
        // becomes out_xbm.
        EXPECT_EQ(readFile(dir.file("out.xbm")), withHotSpot("out_xbm", x, y)) << spot;
        // What it wrote, info reads back.
        const RunResult info = runTool({"info", "--format=tsv", dir.file("out.xbm")});
        EXPECT_EQ(info.out, dir.file("out.xbm") + "\t10\t3\t8\tFLT_SUCCESS\t" + std::to_string(x) + "\t" +
                                std::to_string(y) + "\n");
    }
    // Named by --name, and to standard output.
    const RunResult r =
        runTool({"encode", "--hot-spot=2,1", "--name", "arrow", "--invert", dir.file("in.pbm"), "-"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    const std::string header = withHotSpot("arrow", 2, 1);
    // Only the text up to the brace is compared, because --invert changes the pixel bytes after it
    // but must leave the defines as they are.
    EXPECT_EQ(r.out.substr(0, r.out.find('{')), header.substr(0, header.find('{')));
}

// 10,0 lies one column past the last and 0,3 one row past it, the nearest spots that must be
// refused. Each is tried on a new output, which must not appear, and on an existing one, which
// must keep its content.
TEST(HotSpotEncode, OutsideTheImageIsRefusedAndNoOutIsMade)
{
    ScratchFolder dir;
    writeFile(dir.file("in.pbm"), kTenByThreeP1);
    writeFile(dir.file("kept.xbm"), "old");
    for (const char *spot : {"10,0", "0,3", "99,99"}) {
        const RunResult r = runTool({"encode", "--hot-spot", spot, dir.file("in.pbm"), dir.file("out.xbm")});
        // Status 1 and not 2: the option itself is well formed and fails only against the size of
        // this image.
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.err, "xbmtool: " + dir.file("in.pbm") + ": the hot spot " + spot +
                             " lies outside its 10 x 3 pixels (FLT_ERR_NOT_THIS_FORMAT, -9)\n");
        EXPECT_FALSE(fileExists(dir.file("out.xbm")));
        const RunResult kept =
            runTool({"encode", "--hot-spot", spot, dir.file("in.pbm"), dir.file("kept.xbm")});
        EXPECT_EQ(kept.exitStatus, 1);
        EXPECT_EQ(readFile(dir.file("kept.xbm")), "old");
    }
}

// The spot 5,1 fits the 10 x 3 image but not the 2 x 2 one. The first must still be written in
// full, while the second gets no file and one line of error; a single failure is enough to make
// the status 1.
TEST(HotSpotEncode, EveryImageOfABatchGetsItOrFailsAlone)
{
    ScratchFolder dir;
    writeFile(dir.file("big.pbm"), kTenByThreeP1);
    writeFile(dir.file("small.pbm"), "P1\n2 2\n1 0\n0 1\n");
    const RunResult r = runTool(
        {"encode", "--hot-spot", "5,1", "-o", dir.path(), dir.file("big.pbm"), dir.file("small.pbm")});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(readFile(dir.file("big.xbm")), withHotSpot("big_xbm", 5, 1));
    EXPECT_FALSE(fileExists(dir.file("small.xbm")));
    EXPECT_EQ(r.err, "xbmtool: " + dir.file("small.pbm") +
                         ": the hot spot 5,1 lies outside its 2 x 2 pixels (FLT_ERR_NOT_THIS_FORMAT, -9)\n");
}

// These must be refused on the arguments alone. The test writes no a.pbm or a.xbm, and status 2
// sets the refusal apart from the 1 of a file that fails. Only the option's name is looked for in
// the message, so its wording may change.
TEST(HotSpotEncode, UsageErrors)
{
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"encode", "--hot-spot", "3", "a.pbm", "a.xbm"},
          {"encode", "--hot-spot=3,", "a.pbm", "a.xbm"},
          {"encode", "--hot-spot=-1,2", "a.pbm", "a.xbm"},
          {"encode", "--hot-spot=1,2,3", "a.pbm", "a.xbm"},
          {"decode", "--hot-spot=1,2", "a.xbm", "a.pbm"}}) {
        const RunResult r = runTool(args);
        EXPECT_EQ(r.exitStatus, 2) << args[1];
        EXPECT_NE(r.err.find("--hot-spot"), std::string::npos) << r.err;
    }
}

} // namespace
