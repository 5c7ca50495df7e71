// SPDX-License-Identifier: MIT
// --lenient: files of the shapes that real projects ship and that the
// module refuses, read as netpbm's xbmtopbm reads them, each thing let pass
// told in a line; without it, the refusal ends with a hint.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "tool_runner.h"

namespace {

const std::string kHint = "; --lenient reads it as netpbm's xbmtopbm does";

struct LenientCase {
    const char *label;
    std::string content;
    std::string refusal; // without --lenient, before the hint
    std::vector<std::string> notes;
    std::string pbm;
};

void PrintTo(const LenientCase &c, std::ostream *os)
{
    *os << c.label;
}

std::string arrayNote(int line, const std::string &array, const std::string &define)
{
    return "line " + std::to_string(line) + ": the array " + array + " is not named after " + define +
           "; read anyway";
}

std::string missingArray(int endLine, const std::string &name)
{
    return "the file ends at line " + std::to_string(endLine) + " before any line declares the array " + name +
           "_bits, named after the first #define, on line ";
}

const LenientCase kCases[] = {
    // Window Maker dockapps' masks.
    {"DockappMask",
     "/* rond */\n#define rond_width 16\n#define rond_height 2\nstatic char cadre0_bits[] = {\n"
     "   0x01, 0x80, 0xff, 0x0f };\n",
     missingArray(5, "rond") + "2",
     {arrayNote(4, "cadre0_bits", "rond_width")},
     bytes("P4\n16 2\n\x80\x01\xff\xf0")},
    // RBC's bob.
    {"Bob",
     "#define bob_width 8\n#define bob_height 2\nstatic unsigned char bobr_bits[] = {\n 0x03, 0xc0};\n",
     missingArray(4, "bob") + "1",
     {arrayNote(3, "bobr_bits", "bob_width")},
     bytes("P4\n8 2\n\xc0\x03")},
    // An OLED font sheet: the last width and height are its size.
    {"FontSheet",
     "#define font_16x16_width 16\n#define font_16x16_height 16\n#define font_16x16_first 32\n"
     "#define font_16x16_data_width 8\n#define font_16x16_data_height 3\n"
     "static unsigned char font_16x16_data_bits[] = {\n 0x01, 0x02, 0x04 };\n",
     missingArray(7, "font_16x16") + "1",
     {arrayNote(6, "font_16x16_data_bits", "font_16x16_width")},
     bytes("P4\n8 3\n\x80\x40\x20")},
    // A mask named like an XPM: the name the module looks for is longer.
    {"XpmNamedMask",
     "#define jDockApp_mask_width 8\n#define jDockApp_mask_height 1\nstatic char jDockApp_mask_xpm[] = {\n"
     " 0x81 };\n",
     missingArray(4, "jDockApp_mask") + "1",
     {arrayNote(3, "jDockApp_mask_xpm", "jDockApp_mask_width")},
     bytes("P4\n8 1\n\x81")},
    // xpilot's icon: UTF-8 in a comment, in the header and in the data.
    {"Utf8Comments",
     "/* XPilot icon, drawn by Bj\xc3\xb8rn\n * and \xc3\x89ric */\n#define xpilot_width 8\n"
     "#define xpilot_height 2\nstatic char xpilot_bits[] = {\n 0x0f, // \xe2\x80\x94 top\n 0xf0 };\n",
     "line 1, column 28: byte 0xC3 is not printable ASCII; XBM text is ASCII",
     {"line 1, column 28: 2 bytes outside printable ASCII in a comment; read anyway",
      "line 2, column 8: 2 bytes outside printable ASCII in a comment; read anyway",
      "line 6, column 11: 3 bytes outside printable ASCII in a comment; read anyway"},
     bytes("P4\n8 2\n\xf0\x0f")},
    // Both at once, told in the file's order.
    {"Both",
     "#define m_width 8\n#define m_height 1\nstatic char mask_bits[] = { /* caf\xc3\xa9 */\n 0x01 };\n",
     "line 3, column 35: byte 0xC3 is not printable ASCII; XBM text is ASCII",
     {arrayNote(3, "mask_bits", "m_width"),
      "line 3, column 35: 2 bytes outside printable ASCII in a comment; read anyway"},
     bytes("P4\n8 1\n\x80")},
    // Arrays of short stay as the module reads them.
    {"Short",
     "#define s_width 16\n#define s_height 1\nstatic short t_bits[] = { 0x0001 };\n",
     missingArray(3, "s") + "1",
     {arrayNote(3, "t_bits", "s_width")},
     bytes("P4\n16 1\n\x80\x00")},
};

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

INSTANTIATE_TEST_SUITE_P(Shapes, Lenient, ::testing::ValuesIn(kCases),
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
    EXPECT_EQ(r.out, in + ": XBM image, 10 x 3 pixels, 1 bit per pixel, 12 bytes uncompressed, hot spot 4,2\n");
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
    writeFile(in, "/* plain */\n#define t_width 10\n#define t_height 3\nstatic char other_bits[] = { 0xff };\n" +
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
    const std::string refusal =
        ": line 3, column 34: byte 0xC3 is not printable ASCII; XBM text is ASCII (FLT_ERR_BAD_CONTENT, -37)\n";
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
    writeFile(dir.file("bob.xbm"), kCases[1].content);
    writeFile(dir.file("ten.xbm"), kTenByThree);
    const RunResult batch =
        runTool({"decode", "--lenient", "-o", dir.path(), dir.file("bob.xbm"), dir.file("ten.xbm")});
    EXPECT_EQ(batch.exitStatus, 0);
    EXPECT_EQ(batch.err, "xbmtool: " + dir.file("bob.xbm") + ": " + kCases[1].notes[0] + "\n");
    EXPECT_EQ(readFile(dir.file("bob.pbm")), kCases[1].pbm);
    EXPECT_EQ(readFile(dir.file("ten.pbm")), kTenByThreeP4);

    RunOptions piped;
    piped.inputThroughPipe = true;
    piped.standardInput = kCases[1].content;
    const RunResult r = runTool({"decode", "--lenient", "-", dir.file("in.pbm")}, piped);
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.err, "xbmtool: standard input: " + kCases[1].notes[0] + "\n");
    EXPECT_EQ(readFile(dir.file("in.pbm")), kCases[1].pbm);
}

TEST(LenientReading, AppliesToInfoDecodeAndShowOnly)
{
    const RunResult r = runTool({"encode", "--lenient", "a.pbm", "a.xbm"});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.err, "xbmtool: --lenient applies to info, decode and show only (try 'xbmtool --help')\n");
}

} // namespace
