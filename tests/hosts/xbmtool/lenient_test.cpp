// SPDX-License-Identifier: MIT
// --lenient: files of the shapes that real projects ship and that the
// module refuses, read as netpbm's xbmtopbm reads them, each thing let pass
// told in a line; without it, the refusal ends with a hint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "fixtures.h"
#include "lenient_cases.h"
#include "tool_runner.h"

namespace {

const std::string kHint = "; --lenient reads it as netpbm's xbmtopbm does";

class Lenient : public ::testing::TestWithParam<LenientCase> {};

TEST_P(Lenient, ReadsWhatTheModuleRefusesAndSaysWhat)
{
    const LenientCase &c = GetParam();
    ScratchFolder dir;
    const std::string in = dir.file("in.xbm");
    writeFile(in, c.content);
    std::string notes;
    for (const std::string &note : c.notes)
        notes += "xbmtool: " + in + ": " + note + "\n";

    const RunResult strict = runTool({"decode", in, dir.file("strict.pbm")});
    EXPECT_EQ(strict.exitStatus, 1);
    EXPECT_EQ(strict.err, "xbmtool: " + in + ": " + c.refusal + kHint + " (FLT_ERR_BAD_CONTENT, -37)\n");
    EXPECT_FALSE(fileExists(dir.file("strict.pbm")));

    const RunResult decoded = runTool({"decode", "--lenient", in, dir.file("out.pbm")});
    EXPECT_EQ(decoded.exitStatus, 0);
    EXPECT_EQ(decoded.err, notes);
    EXPECT_EQ(readFile(dir.file("out.pbm")), c.pbm);

    // info reads the same size, and tells the same but for the data's
    // comments, which it does not read.
    const RunResult info = runTool({"info", "--lenient", "--format=tsv", in});
    EXPECT_EQ(info.exitStatus, 0) << info.err;
    EXPECT_FALSE(info.err.empty());
    EXPECT_EQ(notes.substr(0, info.err.size()), info.err);
    const std::string size = c.pbm.substr(3, c.pbm.find('\n', 3) - 3); // "W H"
    EXPECT_EQ(info.out.substr(0, info.out.find("\tFLT_SUCCESS")).substr(0, in.size() + 1 + size.size()),
              in + "\t" + size.substr(0, size.find(' ')) + "\t" + size.substr(size.find(' ') + 1));
}

INSTANTIATE_TEST_SUITE_P(Shapes, Lenient, ::testing::ValuesIn(kLenientCases),
                         [](const ::testing::TestParamInfo<LenientCase> &info) {
                             return std::string(info.param.label);
                         });

TEST(LenientInfo, GivesTheLineAndTheHotSpotOfTheMendedText)
{
    ScratchFolder dir;
    const std::string in = dir.file("mask.xbm");
    writeFile(in, "#define rond_width 10\n#define rond_height 3\n#define rond_x_hot 4\n#define rond_y_hot 2\n"
                  "static char cadre0_bits[] = {\n   0x01, 0x02, 0xff, 0x03, 0x00, 0xfc };\n");
    const std::string note = "xbmtool: " + in + ": " + arrayNote(5, "cadre0_bits", "rond_width") + "\n";
    RunResult r = runTool({"info", "--lenient", in});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out,
              in + ": XBM image, 10 x 3 pixels, 1 bit per pixel, 12 bytes uncompressed, hot spot 4,2\n");
    EXPECT_EQ(r.err, note);
    r = runTool({"info", "--format=tsv", "--lenient", in});
    EXPECT_EQ(r.out, in + "\t10\t3\t8\tFLT_SUCCESS\t4\t2\n");
    r = runTool({"show", "--ascii", "--lenient", in});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, in + ": 10 x 3 pixels, hot spot 4,2\n#........#\n##########\n....+.....\n");
    EXPECT_EQ(r.err, note);
    // Without it: the refusal and its hint, on the same line as ever.
    r = runTool({"info", "--format=tsv", in});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, in + "\t\t\t\tFLT_ERR_BAD_CONTENT\t\t\n");
}

TEST(LenientReading, WhatTheModuleReadsGivesTheSameBytes)
{
    ScratchFolder dir;
    const std::string in = dir.file("in.xbm");
    // A comment the module reads, and an array of another name after the
    // one it reads, which xbmtopbm would have taken.
    writeFile(in,
              "/* plain */\n#define t_width 10\n#define t_height 3\nstatic char other_bits[] = { 0xff };\n" +
                  kTenByThree.substr(kTenByThree.find("static")));
    for (const char *flag : {"--lenient", "--to=pbm"}) {
        const RunResult r = runTool({"decode", flag, in, dir.file(std::string(flag).substr(2, 3) + ".pbm")});
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(readFile(dir.file("len.pbm")), kTenByThreeP4);
    EXPECT_EQ(readFile(dir.file("to=.pbm")), kTenByThreeP4);
}

TEST(LenientReading, WhatItCannotLetPassStaysRefusedWithoutAHint)
{
    ScratchFolder dir;
    const std::string in = dir.file("in.xbm");
    // Outside a comment, a byte outside printable ASCII stays refused.
    writeFile(in, "#define b_width 8\n#define b_height 1\nstatic char c_bits[] = { 0x01 }; \xc3\xa9\n");
    const std::string refusal = ": line 3, column 34: byte 0xC3 is not printable ASCII; XBM text is ASCII "
                                "(FLT_ERR_BAD_CONTENT, -37)\n";
    for (const bool lenient : {false, true}) {
        std::vector<std::string> args = {"info", in};
        if (lenient)
            args.push_back("--lenient");
        const RunResult r = runTool(args);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.err, "xbmtool: " + in + refusal) << lenient;
    }
}

TEST(LenientReading, BatchAndStandardInput)
{
    ScratchFolder dir;
    writeFile(dir.file("bob.xbm"), kLenientCases[1].content);
    writeFile(dir.file("ten.xbm"), kTenByThree);
    const RunResult batch =
        runTool({"decode", "--lenient", "-o", dir.path(), dir.file("bob.xbm"), dir.file("ten.xbm")});
    EXPECT_EQ(batch.exitStatus, 0);
    EXPECT_EQ(batch.err, "xbmtool: " + dir.file("bob.xbm") + ": " + kLenientCases[1].notes[0] + "\n");
    EXPECT_EQ(readFile(dir.file("bob.pbm")), kLenientCases[1].pbm);
    EXPECT_EQ(readFile(dir.file("ten.pbm")), kTenByThreeP4);

    RunOptions piped;
    piped.inputThroughPipe = true;
    piped.standardInput = kLenientCases[1].content;
    const RunResult r = runTool({"decode", "--lenient", "-", dir.file("in.pbm")}, piped);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "xbmtool: standard input: " + kLenientCases[1].notes[0] + "\n");
    EXPECT_EQ(readFile(dir.file("in.pbm")), kLenientCases[1].pbm);
}

// The files that showed --lenient reading other pixels than the file
// gives, or refusing what the plain refusal promised it reads: each
// refusal that names --lenient is kept; where the lenient reading cannot
// read the image with the sizes defined ahead of its array, the refusal
// names none.
struct FixtureCase {
    const char *file;    // in tests/hosts/xbmtool/data/lenient
    std::string refusal; // of decode, after "xbmtool: FILE: "
    int lenientExit;
    std::string lenientOutcome; // the PBM, or the words of the refusal
};

void PrintTo(const FixtureCase &c, std::ostream *os)
{
    *os << c.file;
}

std::string lenientFixture(const char *name)
{
    return std::string(XBMTOOL_SOURCE_DIR) + "/tests/hosts/xbmtool/data/lenient/" + name;
}

class LenientFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(LenientFixture, KeepsWhatItsRefusalSays)
{
    const FixtureCase &c = GetParam();
    const std::string in = lenientFixture(c.file);
    ScratchFolder dir;
    const RunResult strict = runTool({"decode", in, dir.file("strict.pbm")});
    EXPECT_EQ(strict.exitStatus, 1);
    EXPECT_EQ(strict.err, "xbmtool: " + in + ": " + c.refusal + "\n");
    const RunResult lenient = runTool({"decode", "--lenient", in, dir.file("out.pbm")});
    EXPECT_EQ(lenient.exitStatus, c.lenientExit) << lenient.err;
    if (c.lenientExit == 0)
        EXPECT_EQ(readFile(dir.file("out.pbm")), c.lenientOutcome);
    else
        EXPECT_NE(lenient.err.find("xbmtool: " + in + ": " + c.lenientOutcome + "\n"), std::string::npos)
            << lenient.err;
}

const std::string kBadContent = " (FLT_ERR_BAD_CONTENT, -37)";

INSTANTIATE_TEST_SUITE_P(
    Files, LenientFixture,
    ::testing::Values(
        FixtureCase{"lenient_name_has_brace.xbm", missingArray(3, "a{") + "1" + kHint + kBadContent, 0,
                    bytes("P4\n8 1\n\x80")},
        FixtureCase{"lenient_name_has_define.xbm", missingArray(4, "a#define") + "1" + kHint + kBadContent, 0,
                    bytes("P4\n8 1\n\x80")},
        // The height is 2 where the array is declared: one value is too few.
        FixtureCase{"lenient_size_grows.xbm", missingArray(5, "img") + "1" + kBadContent, 1,
                    "the file ends at line 5 after 1 of the 2 values for its 8 x 2 pixels" + kBadContent},
        // The height is 0 there, which xbmtopbm reads as an image of no rows.
        FixtureCase{"lenient_size_zero_then_one.xbm", missingArray(4, "img") + "1" + kBadContent, 1,
                    "line 2: the height is 0 (FLT_ERR_NOT_THIS_FORMAT, -9)"}),
    [](const ::testing::TestParamInfo<FixtureCase> &info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        std::string label;
        for (const char c : name)
            label += c == '_' ? "" : std::string(1, c);
        return label;
    });

// Whatever the file, a refusal of info or decode that names --lenient is
// one that decode --lenient reads, and so does info --lenient.
TEST(LenientHint, IsOnlyOfferedWhereItIsKept)
{
    ScratchFolder dir;
    std::vector<std::string> files;
    for (const std::string &folder :
         {std::string(XBMTOOL_SOURCE_DIR) + "/tests/data/bad",
          std::string(XBMTOOL_SOURCE_DIR) + "/tests/hosts/xbmtool/data/lenient"}) {
        for (const auto &entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename() != "MANIFEST")
                files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    for (const LenientCase &c : kLenientCases) {
        files.push_back(dir.file(std::string(c.label) + ".xbm"));
        writeFile(files.back(), c.content);
    }
    int hinted = 0;
    int notHinted = 0;
    for (const std::string &file : files) {
        for (const char *command : {"info", "decode"}) {
            std::vector<std::string> args = {command, file};
            if (std::string(command) == "decode")
                args.push_back(dir.file("strict.pbm"));
            const RunResult strict = runTool(args);
            if (strict.err.find("--lenient") == std::string::npos) {
                notHinted += strict.exitStatus == 1;
                continue;
            }
            ++hinted;
            EXPECT_EQ(strict.exitStatus, 1) << file;
            const RunResult decoded = runTool({"decode", "--lenient", file, dir.file("lenient.pbm")});
            EXPECT_EQ(decoded.exitStatus, 0) << command << " " << file << ": " << strict.err << decoded.err;
            EXPECT_TRUE(fileExists(dir.file("lenient.pbm"))) << file;
            std::remove(dir.file("lenient.pbm").c_str());
            const RunResult info = runTool({"info", "--lenient", file});
            EXPECT_EQ(info.exitStatus, 0) << file << ": " << info.err;
        }
    }
    EXPECT_GE(hinted, 2 * static_cast<int>(std::size(kLenientCases)));
    EXPECT_GE(notHinted, 10);
}

TEST(LenientReading, AppliesToInfoDecodeAndShowOnly)
{
    const RunResult r = runTool({"encode", "--lenient", "a.pbm", "a.xbm"});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, "xbmtool: --lenient applies to info, decode and show only (try 'xbmtool --help')\n");
}

} // namespace
