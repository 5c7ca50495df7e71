// SPDX-License-Identifier: MIT
// info --format=tsv: one line of tab-separated fields per file, the element
// size decided as the module decides it.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "tool_runner.h"

namespace {

std::string goodFixture(const char *name)
{
    return std::string(XBMTOOL_SOURCE_DIR) + "/tests/data/good/" + name;
}

struct ElementCase {
    const char *label;
    std::string content;
    std::string fields; // width, height, element size
};

// Lets gtest print the label of a failing case in place of the struct's bytes.
void PrintTo(const ElementCase &c, std::ostream *os)
{
    *os << c.label;
}

class ElementSize : public ::testing::TestWithParam<ElementCase> {};

// A line has seven fields: name, width, height, element size, status and two that are empty here.
// The trailing tabs are part of the format, so a reader can count on the same number of fields.
TEST_P(ElementSize, IsTheArrayDeclarations)
{
    const ElementCase &c = GetParam();
    ScratchFolder dir;
    writeFile(dir.file("in.xbm"), c.content);
    const RunResult r = runTool({"info", "--format=tsv", dir.file("in.xbm")});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, dir.file("in.xbm") + "\t" + c.fields + "\tFLT_SUCCESS\t\t\n");
    EXPECT_EQ(r.err, "");
}

// The element size is that of the declared type, not of a row: 20 pixels need two shorts, yet the
// field says 16. In ShortInTheName the word stands both in the array's name and in a comment after
// it, and neither may turn the char array's 8 into 16.
INSTANTIATE_TEST_SUITE_P(
    Declarations, ElementSize,
    ::testing::Values(
        ElementCase{"UnsignedChar", kTenByThree, "10\t3\t8"},
        ElementCase{"Short", "#define s_width 20\n#define s_height 1\nstatic short s_bits[] = {0,0};\n",
                    "20\t1\t16"},
        // "short" is tested first...
        ElementCase{"ShortBeforeChar",
                    "#define s_width 8\n#define s_height 1\nstatic short char s_bits[] = {0};\n", "8\t1\t16"},
        // ...but only ahead of the array's name.
        ElementCase{"ShortInTheName",
                    "#define shortcut_width 8\n#define shortcut_height 1\n"
                    "static char shortcut_bits[] = {0}; /* short */\n",
                    "8\t1\t8"},
        // The brace on a line of its own.
        ElementCase{"BraceBelow",
                    "#define s_width 16\n#define s_height 1\nstatic unsigned short s_bits[] =\n"
                    "\n{ 0x0000 };\n",
                    "16\t1\t16"}),
    [](const ::testing::TestParamInfo<ElementCase> &info) { return std::string(info.param.label); });

// Good and bad files alternate, so each failure but the last is followed by a file that must still
// be handled. A failed file keeps its line with width, height and element size left empty, which
// holds the status in the fifth field.
TEST(InfoFormat, EveryFileHasALineAndFailuresAreStillReported)
{
    ScratchFolder dir;
    writeFile(dir.file("empty.xbm"), "");
    writeFile(dir.file("negative.xbm"),
              "#define n_width -8\n#define n_height 2\nstatic char n_bits[] = { 0, 0 };\n");
    const std::vector<std::string> files = {goodFixture("text.xbm"), dir.file("empty.xbm"),
                                            goodFixture("text_x10.xbm"), dir.file("missing.xbm"),
                                            dir.file("negative.xbm")};
    // The option's value is a word of its own here, where the other tests join it with "=".
    std::vector<std::string> args = {"info", "--format", "tsv"};
    args.insert(args.end(), files.begin(), files.end());
    const RunResult r = runTool(args);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, files[0] + "\t49\t24\t8\tFLT_SUCCESS\t\t\n" + files[1] +
                         "\t\t\t\tFLT_ERR_BAD_CONTENT\t\t\n" + files[2] + "\t49\t24\t16\tFLT_SUCCESS\t\t\n" +
                         files[3] + "\t\t\t\tFLT_ERR_OPEN\t\t\n" + files[4] +
                         "\t\t\t\tFLT_ERR_NOT_THIS_FORMAT\t\t\n");
    // The failures are reported on standard error as well, in the order of the files, with the
    // same words as without the option.
    EXPECT_EQ(
        r.err,
        "xbmtool: " + files[1] + ": the file is empty (FLT_ERR_BAD_CONTENT, -37)\n" + "xbmtool: " + files[3] +
            ": cannot open: No such file or directory (FLT_ERR_OPEN, -10)\n" + "xbmtool: " + files[4] +
            ": the image size -8 x 2 is not a positive width and height (FLT_ERR_NOT_THIS_FORMAT, -9)\n");
}

// A raw tab or newline in a name would split the field or the line, so they are written as \t and
// \n. The backslash is doubled, or a name that really holds a backslash and a t would look the
// same as one with a tab.
TEST(InfoFormat, NamesKeepToOneField)
{
    if (!fileNamesTakeAnyByte())
        GTEST_SKIP() << "this system's file names hold no tab, newline or backslash";
    ScratchFolder dir;
    const std::string file = dir.file("tab\there\\and\nline.xbm");
    writeFile(file, kTenByThree);
    const RunResult r = runTool({"info", "--format=tsv", file});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // Spelled out from dir.path(), as dir.file() would give the name unescaped.
    EXPECT_EQ(r.out, dir.path() + "/tab\\there\\\\and\\nline.xbm\t10\t3\t8\tFLT_SUCCESS\t\t\n");
}

TEST(InfoFormat, TextIsTheDefault)
{
    ScratchFolder dir;
    writeFile(dir.file("a.xbm"), kTenByThree);
    const RunResult plain = runTool({"info", dir.file("a.xbm")});
    const RunResult text = runTool({"info", "--format=text", dir.file("a.xbm")});
    EXPECT_EQ(text.exitStatus, 0);
    EXPECT_EQ(text.out, plain.out);
    // Comparing the two runs alone would also pass if both were wrong in the same way, so the text
    // itself is checked.
    EXPECT_EQ(text.out,
              dir.file("a.xbm") + ": XBM image, 10 x 3 pixels, 1 bit per pixel, 12 bytes uncompressed\n");
}

} // namespace
