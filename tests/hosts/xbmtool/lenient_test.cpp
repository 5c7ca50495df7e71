// SPDX-License-Identifier: MIT
// --lenient: files of the shapes that real projects ship and that the
// module refuses, read as netpbm's xbmtopbm reads them, each thing let pass
// told in a line; without it, the refusal ends with a hint.
#include <gtest/gtest.h>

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

TEST(LenientReading, AppliesToInfoDecodeAndShowOnly)
{
    const RunResult r = runTool({"encode", "--lenient", "a.pbm", "a.xbm"});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, "xbmtool: --lenient applies to info, decode and show only (try 'xbmtool --help')\n");
}

} // namespace
