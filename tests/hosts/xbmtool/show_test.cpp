// SPDX-License-Identifier: MIT
// show: the picture text in half blocks and in ASCII, scaled down to the
// terminal's width, under a line with the name and size.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "terminal_runner.h"
#include "tool_runner.h"

namespace {

const std::string kUpper = "\u2580";
const std::string kLower = "\u2584";
const std::string kFull = "\u2588";

std::string repeated(const std::string &text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// 10 x 5, one black pixel in each of rows 0, 2 and 4:
//   #.........
//   ..........
//   ....#.....
//   ..........
//   .........#
const std::string kThreeDots = "#define s_width 10\n#define s_height 5\nstatic char s_bits[] = {\n"
                               " 0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x02 };\n";

struct ShowCase {
    const char *label;
    const std::string *content;
    bool ascii;
    std::string columns; // COLUMNS; empty: unset
    std::string picture; // what follows the name in the output
};

void PrintTo(const ShowCase &c, std::ostream *os)
{
    *os << c.label;
}

class Show : public ::testing::TestWithParam<ShowCase> {};

TEST_P(Show, DrawsThePicture)
{
    const ShowCase &c = GetParam();
    ScratchFolder dir;
    const std::string file = dir.file("in.xbm");
    writeFile(file, *c.content);
    std::vector<std::string> args = {"show", file};
    if (c.ascii)
        args.push_back("--ascii");
    std::vector<std::pair<std::string, std::string>> environment;
    if (!c.columns.empty())
        environment.emplace_back("COLUMNS", c.columns);
    const RunResult r = runTool(args, environment);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, file + c.picture);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Show,
    ::testing::Values(
        // Row 2's padding bits are set in the file and must not show; the
        // odd last row has white below it.
        ShowCase{"HalfBlocks", &kTenByThree, false, "",
                 ": 10 x 3 pixels\n" + kFull + repeated(kLower, 8) + kFull + "\n" + std::string(10, ' ') +
                     "\n"},
        ShowCase{"Ascii", &kTenByThree, true, "", ": 10 x 3 pixels\n#........#\n##########\n..........\n"},
        // Exactly as wide as the terminal: not scaled.
        ShowCase{"FitsExactly", &kThreeDots, true, "10",
                 ": 10 x 5 pixels\n#.........\n..........\n....#.....\n..........\n.........#\n"},
        // Not a number: as if unset, and the output is no terminal.
        ShowCase{"ColumnsNotANumber", &kThreeDots, true, "wide",
                 ": 10 x 5 pixels\n#.........\n..........\n....#.....\n..........\n.........#\n"},
        // 1/2: boxes of 2 x 2, the last row a box of its own.
        ShowCase{"HalfScaleAscii", &kThreeDots, true, "9",
                 ": 10 x 5 pixels, shown at 1/2 scale as 5 x 3\n#....\n..#..\n....#\n"},
        ShowCase{"HalfScaleBlocks", &kThreeDots, false, "5",
                 ": 10 x 5 pixels, shown at 1/2 scale as 5 x 3\n" + kUpper + " " + kLower + "  \n    " +
                     kUpper + "\n"},
        // 1/3: boxes of columns 0-2, 3-5, 6-8 and 9 alone; rows 0-2 and
        // 3-4. A box is black when any of its pixels is.
        ShowCase{"ThirdScaleAscii", &kThreeDots, true, "4",
                 ": 10 x 5 pixels, shown at 1/3 scale as 4 x 2\n##..\n...#\n"},
        ShowCase{"ThirdScaleBlocks", &kThreeDots, false, "4",
                 ": 10 x 5 pixels, shown at 1/3 scale as 4 x 2\n" + kUpper + kUpper + " " + kLower + "\n"},
        ShowCase{"OneColumn", &kThreeDots, true, "1", ": 10 x 5 pixels, shown at 1/10 scale as 1 x 1\n#\n"}),
    [](const ::testing::TestParamInfo<ShowCase> &info) { return std::string(info.param.label); });

TEST(ShowFiles, EachUnderItsNameAndAFailureInBetween)
{
    ScratchFolder dir;
    writeFile(dir.file("a.xbm"), kTenByThree);
    writeFile(dir.file("bad.xbm"), "no image here\n");
    writeFile(dir.file("b.xbm"), kThreeDots);
    const RunResult r =
        runTool({"show", "--ascii", dir.file("a.xbm"), dir.file("bad.xbm"), dir.file("b.xbm")});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, dir.file("a.xbm") + ": 10 x 3 pixels\n#........#\n##########\n..........\n\n" +
                         dir.file("b.xbm") +
                         ": 10 x 5 pixels\n#.........\n..........\n....#.....\n..........\n.........#\n");
    EXPECT_EQ(r.err, "xbmtool: " + dir.file("bad.xbm") +
                         ": text with no '#define NAME_width' line in its 1 line; not an XBM image "
                         "(FLT_ERR_BAD_CONTENT, -37)\n");
}

TEST(ShowFiles, SampleInHalfBlocks)
{
    const std::string sample = toolUnderTest().sourceDir + "/examples/house.xbm";
    const RunResult r = runTool({"show", sample});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    // 32 x 32 pixels: the heading, then 16 lines of 32 characters.
    const std::string heading = sample + ": 32 x 32 pixels\n";
    ASSERT_EQ(r.out.rfind(heading, 0), 0u) << r.out;
    std::vector<std::string> lines;
    size_t start = heading.size();
    for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(r.out.substr(start, end - start));
    EXPECT_EQ(start, r.out.size());
    ASSERT_EQ(lines.size(), 16u);
    for (const std::string &line : lines) {
        size_t characters = 0;
        for (const char c : line)
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        EXPECT_EQ(characters, 32u) << line;
    }
    // The roof's outline: its first line is the top border, a run of lower
    // halves between two blanks at each end.
    EXPECT_EQ(lines[0], "  " + repeated(kLower, 28) + "  ");
}

// Without COLUMNS the terminal's own width counts.
TEST(ShowFiles, FitsTheTerminalsOwnWidth)
{
    ScratchFolder dir;
    writeFile(dir.file("in.xbm"), kThreeDots);
    const auto r = runToolOnTerminal({"show", "--ascii", dir.file("in.xbm")}, 4);
    if (!r)
        GTEST_SKIP() << "no pseudo-terminal on this system";
    EXPECT_EQ(r->exitStatus, 0) << r->err;
    EXPECT_EQ(r->out, dir.file("in.xbm") + ": 10 x 5 pixels, shown at 1/3 scale as 4 x 2\n##..\n...#\n");

    // COLUMNS wins over the terminal.
    const auto wide = runToolOnTerminal({"show", "--ascii", dir.file("in.xbm")}, 4, {{"COLUMNS", "80"}});
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->out, dir.file("in.xbm") +
                             ": 10 x 5 pixels\n#.........\n..........\n....#.....\n..........\n.........#\n");
}

} // namespace
