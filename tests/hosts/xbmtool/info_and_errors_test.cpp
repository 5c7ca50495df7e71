// SPDX-License-Identifier: MIT
// info lines, the one-line failure reports and their exit statuses, usage.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "tool_runner.h"

namespace {

// The uncompressed size counts rows padded to 4 bytes: 10 pixels take 4 bytes, times 3 rows is 12;
// 33 pixels take 8, times 3 is 24.
TEST(Info, DescribesEachFileOnItsOwnLine)
{
    ScratchFolder dir;
    writeFile(dir.file("a.xbm"), kTenByThree);
    // The array holds no values, just 90 spaces: 33 pixels need 5 bytes a row, so 15 values for 3
    // rows, at six characters each. The info command must succeed without reading pixels, yet the
    // file must be long enough for its declared size, which is checked against the file's length.
    writeFile(dir.file("b.xbm"), "#define b_width 33\n#define b_height 3\nstatic char b_bits[] = {\n" +
                                     std::string(15 * 6, ' ') + "};\n");
    const RunResult r = runTool({"info", dir.file("a.xbm"), dir.file("b.xbm")});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out,
              dir.file("a.xbm") + ": XBM image, 10 x 3 pixels, 1 bit per pixel, 12 bytes uncompressed\n" +
                  dir.file("b.xbm") + ": XBM image, 33 x 3 pixels, 1 bit per pixel, 24 bytes uncompressed\n");
    EXPECT_EQ(r.err, "");
}

TEST(Info, ReportsTheSample)
{
    const RunResult r = runTool({"info", toolUnderTest().sourceDir + "/examples/house.xbm"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    // 32 pixels fill 4 bytes exactly, so 32 rows make 128 bytes with no padding.
    EXPECT_NE(r.out.find(": XBM image, 32 x 32 pixels, 1 bit per pixel, 128 bytes uncompressed\n"),
              std::string::npos)
        << r.out;
}

// The missing file comes first, so the good one's line shows that the run went on after the
// failure. Results stay on standard output and failures on standard error, while the exit status
// reports that something failed.
TEST(Info, OneBadFileFailsTheRunButNotTheOthers)
{
    ScratchFolder dir;
    writeFile(dir.file("good.xbm"), kTenByThree);
    const RunResult r = runTool({"info", dir.file("missing.xbm"), dir.file("good.xbm")});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out,
              dir.file("good.xbm") + ": XBM image, 10 x 3 pixels, 1 bit per pixel, 12 bytes uncompressed\n");
    EXPECT_EQ(r.err, "xbmtool: " + dir.file("missing.xbm") +
                         ": cannot open: No such file or directory (FLT_ERR_OPEN, -10)\n");
}

// A file, a command, and the exact line the failure must print. "FILE"
// stands for the fixture's path.
struct FailureCase {
    // Also the test's name, so it must be unique and hold letters, digits and underscores alone.
    const char *label;
    std::string content; // empty: the file does not exist
    const char *command;
    // Must contain "FILE"; may contain "SIZE", which stands for the length of content in bytes.
    std::string line;
};

// Found by gtest through the type's namespace. Without it a failing case would be printed as the
// raw bytes of the struct.
void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.label;
}

class FailureLine : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureLine, NamesTheFileTheProblemAndTheStatus)
{
    const FailureCase &c = GetParam();
    ScratchFolder dir;
    const std::string file = dir.file("in.xbm");
    if (!c.content.empty())
        writeFile(file, c.content);
    std::vector<std::string> args = {c.command, file};
    // decode needs a second operand, while info would take a second name as another file to
    // describe.
    if (std::string(c.command) == "decode")
        args.push_back(dir.file("out.pbm"));
    const RunResult r = runTool(args);
    std::string expected = c.line;
    // Both placeholders are four characters long, hence the 4. A line without "FILE" would make
    // replace throw, as find would return npos.
    expected.replace(expected.find("FILE"), 4, file);
    // SIZE is optional, so its absence is tested first. Counting it from content keeps the
    // expected line right when the text of a case changes: for TooManyRowsInfo it becomes 73.
    if (const size_t size = expected.find("SIZE"); size != std::string::npos)
        expected.replace(size, 4, std::to_string(c.content.size()));
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "xbmtool: " + expected + "\n");
    EXPECT_EQ(r.out, "");
    // A failed decode must leave no output behind. For info no output was named, so this holds by
    // itself.
    EXPECT_FALSE(fileExists(dir.file("out.pbm")));
}

// Shared by the info and decode cases, so both commands must refuse a drawing in the same words.
const std::string kDxfDrawing = "this is a DXF drawing, not an XBM image (FLT_ERR_NOT_THIS_FORMAT, -9)";

// The figures follow from the packing. 16 x 4 pixels are 2 bytes a row, so 8 values, of which the
// truncated file has 2. 16 x 40 pixels need 80 values, which can't fit in 73 bytes. A size that
// isn't positive gives FLT_ERR_NOT_THIS_FORMAT, but one too large for the file gives
// FLT_ERR_BAD_CONTENT.
INSTANTIATE_TEST_SUITE_P(
    Files, FailureLine,
    ::testing::Values(
        FailureCase{"MissingInfo", "", "info",
                    "FILE: cannot open: No such file or directory (FLT_ERR_OPEN, -10)"},
        FailureCase{"MissingDecode", "", "decode",
                    "FILE: cannot open: No such file or directory (FLT_ERR_OPEN, -10)"},
        FailureCase{"DxfInfo", kDxf, "info", "FILE: " + kDxfDrawing},
        FailureCase{"DxfDecode", kDxf, "decode", "FILE: " + kDxfDrawing},
        FailureCase{"TruncatedDecode", kTruncated, "decode",
                    "FILE: the file ends at line 4 after 2 of the 8 values for its 16 x 4 pixels "
                    "(FLT_ERR_BAD_CONTENT, -37)"},
        FailureCase{"NoDefines", "just some text\n", "info",
                    "FILE: text with no '#define NAME_width' line in its 1 line; not an XBM image "
                    "(FLT_ERR_BAD_CONTENT, -37)"},
        FailureCase{
            "NegativeWidth", "#define n_width -8\n#define n_height 2\nstatic char n_bits[] = { 0, 0 };\n",
            "info",
            "FILE: the image size -8 x 2 is not a positive width and height (FLT_ERR_NOT_THIS_FORMAT, -9)"},
        FailureCase{
            "NegativeHeightDecode",
            "#define n_width 8\n#define n_height -1\nstatic char n_bits[] = { 0, 0 };\n", "decode",
            "FILE: the image size 8 x -1 is not a positive width and height (FLT_ERR_NOT_THIS_FORMAT, -9)"},
        // 79 bytes declaring 2^31 - 1 squared pixels: refused before the
        // module is asked for a row of 256 MiB.
        FailureCase{
            "HugeDeclaredDecode",
            "#define h_width 2147483647\n#define h_height 2147483647\nstatic char h_bits[] = {0};\n",
            "decode",
            "FILE: the file declares 2147483647 x 2147483647 pixels, more than its SIZE bytes can hold "
            "(FLT_ERR_BAD_CONTENT, -37)"},
        FailureCase{"TooManyRowsInfo",
                    "#define h_width 16\n#define h_height 40\nstatic char h_bits[] = {0,0,0,0};\n", "info",
                    "FILE: the file declares 16 x 40 pixels, more than its SIZE bytes can hold "
                    "(FLT_ERR_BAD_CONTENT, -37)"}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.label); });

// The option and the environment variable must lead to the same report, so one expected line
// serves both runs.
TEST(ModuleFailure, MissingModuleIsOneLineAndStatusOne)
{
    ScratchFolder dir;
    writeFile(dir.file("a.xbm"), kTenByThree);
    const std::string missing = dir.file("none/libxbmflt.so");
    // The reason is the system loader's own text, so it is asked of a helper and not written out
    // here.
    const std::string line = "xbmtool: " + missing +
                             ": cannot load the filter module: " + missingLibraryWords() +
                             " (FLT_ERR_OPEN, -10)\n";
    const RunResult byOption = runTool({"--module", missing, "info", dir.file("a.xbm")});
    EXPECT_EQ(byOption.exitStatus, 1);
    EXPECT_EQ(byOption.err, line);
    const RunResult byEnvironment = runTool({"info", dir.file("a.xbm")}, {{"XBMTOOL_MODULE", missing}});
    EXPECT_EQ(byEnvironment.exitStatus, 1);
    EXPECT_EQ(byEnvironment.err, line);
}

// This library loads but lacks the filter's functions, so the run gets past loading and fails at
// the lookup of fltInfo, with a different status from that of a missing module. The option is also
// given here in its "=" form and after the command, where the test above puts it first as two
// words.
TEST(ModuleFailure, LibraryWithoutEntryPointsIsRefused)
{
    ScratchFolder dir;
    writeFile(dir.file("a.xbm"), kTenByThree);
    const std::string kernel = toolUnderTest().kernel;
    const RunResult r = runTool({"info", "--module=" + kernel, dir.file("a.xbm")});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "xbmtool: " + kernel +
                         ": the filter module has no entry point fltInfo (FLT_ERR_NOT_THIS_FORMAT, -9)\n");
}

// The variable names a file that doesn't exist, so if it were used the run would end with status
// 1, as in the missing module test.
TEST(ModuleFailure, OptionWinsOverEnvironment)
{
    ScratchFolder dir;
    writeFile(dir.file("a.xbm"), kTenByThree);
    const RunResult r = runTool({"--module", toolUnderTest().module, "info", dir.file("a.xbm")},
                                {{"XBMTOOL_MODULE", dir.file("nothing.so")}});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// The arguments after the program's name. The cases create none of the files they mention: a usage
// error must be found before a file is opened, which would give status 1 and not 2.
struct UsageCase {
    const char *label;
    std::vector<std::string> args;
};

void PrintTo(const UsageCase &c, std::ostream *os)
{
    *os << c.label;
}

class Usage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(Usage, ErrorIsOneLineWithStatusTwo)
{
    const RunResult r = runTool(GetParam().args);
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.out, "");
    // Must come before the next check. For an empty string size() - 1 wraps round to npos, which
    // is also what find returns, so silence would pass as one line.
    ASSERT_FALSE(r.err.empty());
    // The first newline is the last character, so there is exactly one line and it is complete.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.err.rfind("xbmtool: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("(try 'xbmtool --help')"), std::string::npos) << r.err;
}

// The cases cover missing and surplus operands, unknown names, options given to a command that
// doesn't take them, and options that end the command line without their value. A name of 256
// characters is refused here as a usage error, like an empty one.
INSTANTIATE_TEST_SUITE_P(
    Arguments, Usage,
    ::testing::Values(UsageCase{"NoCommand", {}}, UsageCase{"UnknownCommand", {"convert", "a", "b"}},
                      UsageCase{"InfoWithoutFiles", {"info"}},
                      UsageCase{"DecodeOneOperand", {"decode", "a.xbm"}},
                      UsageCase{"EncodeThreeOperands", {"encode", "a", "b", "c"}},
                      UsageCase{"DecodeUnknownOutput", {"decode", "a.xbm", "a.gif"}},
                      UsageCase{"InvertOutsideEncode", {"--invert", "decode", "a.xbm", "a.pbm"}},
                      UsageCase{"UnknownOption", {"--frobnicate", "info", "a.xbm"}},
                      UsageCase{"ShowWithoutFiles", {"show", "--ascii"}},
                      UsageCase{"AsciiOutsideShow", {"info", "--ascii", "a.xbm"}},
                      UsageCase{"FormatOutsideInfo", {"show", "--format=tsv", "a.xbm"}},
                      UsageCase{"UnknownFormat", {"info", "--format=xml", "a.xbm"}},
                      UsageCase{"FormatWithoutName", {"info", "a.xbm", "--format"}},
                      UsageCase{"ModuleWithoutPath", {"info", "a.xbm", "--module"}},
                      UsageCase{"ToOutsideDecode", {"encode", "--to", "png", "a.pbm", "a.xbm"}},
                      UsageCase{"ToUnknownFormat", {"decode", "--to", "gif", "a.xbm", "a.gif"}},
                      UsageCase{"ToWithoutFormat", {"decode", "a.xbm", "a.pbm", "--to"}},
                      UsageCase{"NameOutsideEncode", {"decode", "--name", "n", "a.xbm", "a.pbm"}},
                      UsageCase{"NameEmpty", {"encode", "--name=", "a.pbm", "a.xbm"}},
                      UsageCase{"NameTooLong", {"encode", "--name", std::string(256, 'n'), "a.pbm", "a.xbm"}},
                      UsageCase{"EncodeToImageExtension", {"encode", "a.pbm", "a.png"}}),
    [](const ::testing::TestParamInfo<UsageCase> &info) { return std::string(info.param.label); });

// Help that was asked for is a result, not an error: it goes to standard output with status 0 and
// leaves standard error empty.
TEST(Usage, HelpAndVersionSucceedOnStandardOutput)
{
    const RunResult help = runTool({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.out.rfind("Usage: xbmtool", 0), 0u) << help.out;
    // Each string must appear in the help exactly as spelled here, spaces included, so a rewording
    // of the help has to be matched in this list.
    for (const char *word :
         {"info [--format=tsv] FILE", "decode IN.xbm OUT",
          "encode [--invert] [--threshold=PERCENT | --dither] IN OUT", "show [--ascii] FILE", "--module PATH",
          "--to pbm", "--name NAME", "'-' is standard input", "SIGINT, SIGTERM, SIGHUP and SIGPIPE"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    EXPECT_EQ(help.err, "");

    const RunResult version = runTool({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    // The pieces are joined by the compiler, so XBMTOOL_EXPECTED_VERSION must be defined as a
    // quoted string literal.
    EXPECT_EQ(version.out, "xbmtool " XBMTOOL_EXPECTED_VERSION "\n");
}

} // namespace
