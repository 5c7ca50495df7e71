// SPDX-License-Identifier: MIT
// The failure lines for inputs the module refuses: each names the cause it
// finds in the file, and where, before the module's status; a failure that
// nothing in the file explains keeps the status table's words.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "tool_runner.h"

namespace {

// Both endings start with a space because the tables append them straight to the words of a
// message. Which of the two a case expects is part of the test: a text that breaks off or cannot
// be read ends in -37, while a readable text whose declarations do not describe a usable image
// ends in -9.
const std::string kBadContent = " (FLT_ERR_BAD_CONTENT, -37)";
const std::string kNotThisFormat = " (FLT_ERR_NOT_THIS_FORMAT, -9)";
// What a refusal that --lenient lets pass ends with.
const std::string kLenientHint = "; --lenient reads it as netpbm's xbmtopbm does";

// A file of tests/data/bad, read when the table is built.
std::string badFixture(const char *name)
{
    const std::string path = std::string(XBMTOOL_SOURCE_DIR) + "/tests/data/bad/" + name;
    // The tables are built outside a test body, where a gtest assertion has no test to fail, so a
    // missing fixture throws and names its path.
    if (!fileExists(path))
        throw std::runtime_error("missing fixture " + path);
    return readFile(path);
}

// A sound header for 8-pixel rows, the array opening on line 3.
std::string header8(int height)
{
    return "#define d_width 8\n#define d_height " + std::to_string(height) +
           "\nstatic unsigned char d_bits[] = {\n";
}

// An 8-pixel-wide image one row taller than its values, 60 values a line:
// the load fails at the very end, after reading everything.
std::string tallTruncated(int rows, const std::string &lineEnd)
{
    // The declared height is rows + 1 and an 8-pixel row takes one value, so the data falls
    // exactly one value short. The line end is a parameter so that LF and CR LF files can be held
    // to the same line numbers.
    std::string text = "#define t_width 8" + lineEnd + "#define t_height " + std::to_string(rows + 1) +
                       lineEnd + "static char t_bits[] = {" + lineEnd;
    std::string line;
    // Sixty values of two characters make a line of 120, well under the 255 characters at which a
    // line without commas is refused; the commas would break it up in any case.
    for (int v = 0; v < 60; ++v)
        line += "0,";
    // For 200000 rows this adds 3333 full lines, 199980 values.
    for (int full = 0; full < rows / 60; ++full)
        text += line + lineEnd;
    // The remainder is cut from the same line at two characters a value: 200000 % 60 is 20, so 40
    // characters. With the three header lines that makes 3337 lines, the number the messages give.
    // The closing brace shares the last line and adds none.
    return text + line.substr(0, 2 * static_cast<size_t>(rows % 60)) + "};" + lineEnd;
}

// One file and the failure line it must produce. The tables below fill these in, and the Message
// test runs the tool on them one at a time.
struct MessageCase {
    // The label becomes the end of the gtest name through the lambda that closes a table, so it
    // may hold only letters, digits and underscores and must be unique within its table.
    const char *label;
    // A std::string rather than a C string, because some contents hold zero bytes and their length
    // must survive; those literals go through bytes().
    std::string content;
    // The commands reach different depths: info can succeed or fail on the header alone, while
    // decode and show also load the pixel data. A fault placed after the opening brace therefore
    // needs one of the latter two.
    const char *command; // info, decode or show
    std::string words;   // what follows "xbmtool: FILE: ", the status included
};

// gtest finds this by argument-dependent lookup, so it has to stay in the same namespace as the
// type. Without it, a failing case would be printed as raw bytes.
void PrintTo(const MessageCase &c, std::ostream *os)
{
    *os << c.label;
}

class Message : public ::testing::TestWithParam<MessageCase> {};

// The case's content is written to a scratch file, the tool runs on it, and the whole of standard
// error is compared with one line built from the file's path and the expected words. An extra
// line, a missing status or a different column number fails the case.
TEST_P(Message, SaysWhatIsWrongAndWhere)
{
    const MessageCase &c = GetParam();
    ScratchFolder dir;
    const std::string file = dir.file("in.xbm");
    writeFile(file, c.content);
    std::vector<std::string> args = {c.command, file};
    // Of the commands used in the tables, decode is the one that takes an OUT argument, so OUT is
    // added for it alone and the checks on output further down apply to it alone.
    const bool decode = std::string(c.command) == "decode";
    if (decode)
        args.push_back(dir.file("out.pbm"));
    const RunResult r = runTool(args);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "xbmtool: " + file + ": " + c.words + "\n");
    // A refused decode must leave nothing in either place: no bytes on standard output and no OUT,
    // not even an empty one.
    if (decode) {
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fileExists(dir.file("out.pbm")));
    }
}

// This starts with its own semicolon and goes between the description of the long line and the
// status.
const std::string kLineHint = "; XBM text needs a comma or a line end within every 255 characters";

INSTANTIATE_TEST_SUITE_P(
    BadBytes, Message,
    ::testing::Values(
        MessageCase{"Utf8InAComment",
                    "#define d_width 8\n#define d_height 1\n/* made for Andr\xc3\xa9 */\n"
                    "static char d_bits[] = { 0x01 };\n",
                    "info",
                    "line 3, column 17: byte 0xC3 is not printable ASCII; XBM text is ASCII" + kLenientHint +
                        kBadContent},
        MessageCase{"Latin1Fixture", badFixture("latin1_comment.xbm"), "info",
                    "line 1, column 7: byte 0xE9 is not printable ASCII; XBM text is ASCII" + kLenientHint +
                        kBadContent},
        MessageCase{"FormFeedFixture", badFixture("control_byte.xbm"), "decode",
                    "line 2, column 19: byte 0x0C is not printable ASCII; XBM text is ASCII" + kBadContent},
        MessageCase{"NulAtLineStart", bytes("#define d_width 8\n\0#define d_height 1\n"), "info",
                    "line 2, column 1: byte 0x00 is not printable ASCII; XBM text is ASCII" + kBadContent},
        // The header reads up to the brace, so only the load meets the byte.
        MessageCase{"DeleteInTheData", header8(2) + " 0x01,\n 0x\x7f };\n", "decode",
                    "line 5, column 4: byte 0x7F is not printable ASCII; XBM text is ASCII" + kBadContent},
        MessageCase{"DeleteInTheDataShown", header8(2) + " 0x01,\n 0x\x7f };\n", "show",
                    "line 5, column 4: byte 0x7F is not printable ASCII; XBM text is ASCII" + kBadContent},
        MessageCase{"CrLfLines", "#define c_width 8\r\n#define c_height 1\r\n/* \x80 */\r\n", "info",
                    "line 3, column 4: byte 0x80 is not printable ASCII; XBM text is ASCII" + kBadContent},
        MessageCase{"LoneCrLines", "#define c_width 8\r#define c_height 1\r/* \xff */\r", "info",
                    "line 3, column 4: byte 0xFF is not printable ASCII; XBM text is ASCII" + kBadContent}),
    [](const ::testing::TestParamInfo<MessageCase> &info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(
    LongLines, Message,
    ::testing::Values(
        MessageCase{"LongCommentFixture", badFixture("long_comment.xbm"), "info",
                    "line 1: a line of 255 or more characters with no comma" + kLineHint + kBadContent},
        MessageCase{"Exactly255", "#define d_width 8\n" + std::string(255, 'x') + "\n", "info",
                    "line 2: a line of 255 or more characters with no comma" + kLineHint + kBadContent},
        // 254 characters and the line feed fit one read: the text then
        // ends without a height.
        MessageCase{"Exactly254", "#define d_width 8\n" + std::string(254, 'x') + "\n", "info",
                    "the file ends at line 2 with no '#define NAME_height' line" + kBadContent},
        // The read after the comma finds 255 more characters without one.
        MessageCase{"AfterAComma", header8(2) + " 0x01," + std::string(260, 'x') + "\n", "decode",
                    "line 4, column 7: 255 characters with no comma" + kLineHint + kBadContent},
        MessageCase{"BlankLinesAheadOfText",
                    "#define d_width 8\n" + std::string(10, '\n') + std::string(250, 'x') + "\n", "info",
                    "lines 2 to 12: blank lines and the text after them make 255 characters with no comma, "
                    "which the module reads as one over-long line" +
                        kBadContent},
        // The second row starts at the line feed after the first row's
        // comma.
        MessageCase{"OnlyBlankLinesAfterTheData", header8(2) + " 0x01," + std::string(300, '\n'), "decode",
                    "lines 4 to 258: 255 blank characters in a row, which the module reads as one over-long "
                    "line" +
                        kBadContent}),
    [](const ::testing::TestParamInfo<MessageCase> &info) { return std::string(info.param.label); });

// A little of each format: the signature and a few bytes after it.
INSTANTIATE_TEST_SUITE_P(
    OtherFormats, Message,
    ::testing::Values(
        MessageCase{"Png", bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01\x01\0\0\0\0"), "info",
                    "this is a PNG image; 'xbmtool encode' makes XBM from it" + kBadContent},
        MessageCase{"PngDecode", bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR"), "decode",
                    "this is a PNG image; 'xbmtool encode' makes XBM from it" + kBadContent},
        MessageCase{"BinaryPbm", bytes("P4\n8 2\n\xff\x81"), "info",
                    "this is a PBM image; 'xbmtool encode' makes XBM from it" + kBadContent},
        MessageCase{"PlainPbm", "P1\n# two pixels\n2 1\n1 0\n", "info",
                    "this is a PBM image; 'xbmtool encode' makes XBM from it" + kBadContent},
        MessageCase{"BinaryPgm", bytes("P5\n1 1\n255\n\x80"), "info",
                    "this is a PGM image; 'xbmtool encode' makes XBM from it" + kBadContent},
        MessageCase{"PlainPpm", "P3\n1 1\n255\n0 0 0\n", "info",
                    "this is a PPM image; 'xbmtool encode' makes XBM from it" + kBadContent},
        MessageCase{"BinaryPpm", bytes("P6\n1 1\n255\n\xff\0\0"), "info",
                    "this is a PPM image; 'xbmtool encode' makes XBM from it" + kBadContent},
        MessageCase{"Gif", bytes("GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0!\xf9\x04"), "info",
                    "this is a GIF image; 'xbmtool encode' makes XBM from a PNG or PBM copy of it" +
                        kBadContent},
        MessageCase{"Jpeg", bytes("\xff\xd8\xff\xe0\0\x10JFIF\0\x01\x01"), "info",
                    "this is a JPEG image; 'xbmtool encode' makes XBM from a PNG or PBM copy of it" +
                        kBadContent},
        MessageCase{"Bmp", bytes("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0"), "info",
                    "this is a BMP image; 'xbmtool encode' makes XBM from a PNG or PBM copy of it" +
                        kBadContent},
        MessageCase{"LittleEndianTiff", bytes("II*\0\x08\0\0\0\x0b\0"), "info",
                    "this is a TIFF image; 'xbmtool encode' makes XBM from a PNG or PBM copy of it" +
                        kBadContent},
        MessageCase{"BigEndianTiff", bytes("MM\0*\0\0\0\x08\0\x0b"), "info",
                    "this is a TIFF image; 'xbmtool encode' makes XBM from a PNG or PBM copy of it" +
                        kBadContent},
        MessageCase{
            "Xpm", "/* XPM */\nstatic char *x[] = {\n\"1 1 1 1\",\n\"a c #000000\",\n\"a\"};\n", "info",
            "this is an XPM image; 'xbmtool encode' makes XBM from a PNG or PBM copy of it" + kBadContent},
        // "BM" alone is no BMP.
        MessageCase{"TextStartingBm", "BM is not a bitmap\n", "info",
                    "text with no '#define NAME_width' line in its 1 line; not an XBM image" + kBadContent},
        MessageCase{"DxfFixture", badFixture("drawing.dxf"), "info",
                    "this is a DXF drawing, not an XBM image" + kNotThisFormat},
        MessageCase{"DxfByComment", "999\nmade by hand\n  0\nSECTION\n", "decode",
                    "this is a DXF drawing, not an XBM image" + kNotThisFormat}),
    [](const ::testing::TestParamInfo<MessageCase> &info) { return std::string(info.param.label); });

INSTANTIATE_TEST_SUITE_P(
    EndOfFile, Message,
    ::testing::Values(
        MessageCase{"EmptyFixture", badFixture("empty.xbm"), "info", "the file is empty" + kBadContent},
        MessageCase{"EmptyDecode", "", "decode", "the file is empty" + kBadContent},
        MessageCase{
            "PasswdText", "root:x:0:0:root:/root:/bin/sh\ndaemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n",
            "info", "text with no '#define NAME_width' line in its 2 lines; not an XBM image" + kBadContent},
        MessageCase{"WidthOnly", "#define d_width 8\n", "info",
                    "the file ends at line 1 with no '#define NAME_height' line" + kBadContent},
        MessageCase{"NoArrayFixture", badFixture("no_array.xbm"), "info",
                    "the file ends at line 2 before any line declares the array img_bits, named after the "
                    "first #define, on line 1" +
                        kBadContent},
        // The hot spot's define names the image img_x.
        MessageCase{"HotSpotFirstFixture", badFixture("hot_spot_first.xbm"), "info",
                    "the file ends at line 5 before any line declares the array img_x_bits, named after the "
                    "first #define, on line 1" +
                        kLenientHint + kBadContent},
        MessageCase{"NoBrace", "#define d_width 8\n#define d_height 1\n\nstatic char d_bits[] =\n\n", "info",
                    "the file ends at line 5 before the '{' that opens the data array declared at line 4" +
                        kBadContent},
        MessageCase{"TruncatedFixture", badFixture("truncated.xbm"), "decode",
                    "the file ends at line 5 after 5 of the 6 values for its 16 x 3 pixels" + kBadContent},
        MessageCase{"TruncatedShown", badFixture("truncated.xbm"), "show",
                    "the file ends at line 5 after 5 of the 6 values for its 16 x 3 pixels" + kBadContent},
        // 20 pixels take 3 bytes a row, two 16-bit values.
        MessageCase{"TruncatedShorts",
                    "#define s_width 20\n#define s_height 2\nstatic short s_bits[] = {\n"
                    " 0x0001, 0x0002, 0x0003,\n",
                    "decode",
                    "the file ends at line 4 after 3 of the 4 values for its 20 x 2 pixels" + kBadContent},
        // Many times the reading's window: 3 header lines, 3333 of 60
        // values, one of 20.
        MessageCase{"TallTruncated", tallTruncated(200000, "\n"), "decode",
                    "the file ends at line 3337 after 200000 of the 200001 values for its 8 x 200001 pixels" +
                        kBadContent},
        MessageCase{"TallTruncatedCrLf", tallTruncated(200000, "\r\n"), "decode",
                    "the file ends at line 3337 after 200000 of the 200001 values for its 8 x 200001 pixels" +
                        kBadContent},
        // Text that is not a number is skipped with its comma.
        MessageCase{"WordsAmongTheValues", header8(3) + " 0x01, two, 0x03\n", "decode",
                    "the file ends at line 4 after 2 of the 3 values for its 8 x 3 pixels" + kBadContent}),
    [](const ::testing::TestParamInfo<MessageCase> &info) { return std::string(info.param.label); });

// Here the text can be read as far as the array, but its declarations do not give a usable image,
// so these cases end in -9 rather than -37. The line number is that of the faulty define or, when
// a define is absent, that of the array it should have preceded. Two faults share one message: two
// absent defines are joined by "or", and two bad values are listed with a semicolon between them,
// each with its own line.
INSTANTIATE_TEST_SUITE_P(
    MissingParts, Message,
    ::testing::Values(
        MessageCase{"IntArrayFixture", badFixture("int_array.xbm"), "info",
                    "line 3: the data array img_bits is declared neither char nor short" + kNotThisFormat},
        MessageCase{"ZeroWidthFixture", badFixture("zero_width.xbm"), "decode",
                    "line 1: the width is 0" + kNotThisFormat},
        // The suffix must be exactly "width".
        MessageCase{"WidthInCapitals",
                    "#define img_WIDTH 8\n#define img_height 2\nstatic char img_bits[] = {0,0};\n", "info",
                    "no '#define NAME_width' line before the data array at line 3" + kNotThisFormat},
        MessageCase{"NoSizes", "#define img_format 1\nstatic char img_bits[] = { 0 };\n", "info",
                    "no '#define NAME_width' or '#define NAME_height' line before the data array at line 2" +
                        kNotThisFormat},
        // Only the defines ahead of the array count.
        MessageCase{"HeightAfterTheArray",
                    "#define d_width 8\nstatic char d_bits[] = { 0 };\n#define d_height 1\n", "info",
                    "no '#define NAME_height' line before the data array at line 2" + kNotThisFormat},
        MessageCase{"WordForWidthAndZeroHeight",
                    "#define d_width eight\n#define d_height 0\nstatic char d_bits[] = { 0 };\n", "info",
                    "line 1: the width 'eight' is not a number; line 2: the height is 0" + kNotThisFormat}),
    [](const ::testing::TestParamInfo<MessageCase> &info) { return std::string(info.param.label); });

// A module that refuses sound files: the file explains nothing, so the
// status table's words stand.
TEST(UnexplainedFailure, KeepsTheStatusTableWords)
{
    // The input is the sound picture that other tests decode without error, so the refusal can
    // come only from the module named by --module. That option stands ahead of the command.
    ScratchFolder dir;
    writeFile(dir.file("a.xbm"), kTenByThree);
    // The words include the status name and number, so they are the whole of the line after the
    // file name.
    const std::string tableWords = "end of file where text was needed, a character outside printable ASCII, "
                                   "or an over-long line with no comma (FLT_ERR_BAD_CONTENT, -37)";
    // This module refuses while the header is read, which info is enough to trigger.
    const RunResult info = runTool({"--module", XBMTOOL_REFUSES_AT_INFO, "info", dir.file("a.xbm")});
    EXPECT_EQ(info.exitStatus, 1);
    EXPECT_EQ(info.err, "xbmtool: " + dir.file("a.xbm") + ": " + tableWords + "\n");

    // This one refuses at the load, so it takes a decode to reach it. The failure line still names
    // the input and not OUT, and no OUT may appear.
    const RunResult decode =
        runTool({"--module", XBMTOOL_REFUSES_AT_LOAD, "decode", dir.file("a.xbm"), dir.file("a.pbm")});
    EXPECT_EQ(decode.exitStatus, 1);
    EXPECT_EQ(decode.err, "xbmtool: " + dir.file("a.xbm") + ": " + tableWords + "\n");
    EXPECT_FALSE(fileExists(dir.file("a.pbm")));
}

// A status that no text causes keeps its words: /proc/self/mem opens, but
// the tool's own memory cannot be read at offset 0. (A folder, which used
// to serve here, is now refused before the module sees it.)
TEST(UnexplainedFailure, ReadFailureKeepsItsWords)
{
    // The path is handed over as text and "self" is resolved when the tool opens it, so it means
    // the tool's process and not the test's. It needs Linux's /proc. The open succeeds and the
    // first read fails, which gives -7 where a failed open would give -10.
    const RunResult r = runTool({"info", "/proc/self/mem"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "xbmtool: /proc/self/mem: reading the file failed (FLT_ERR_READ, -7)\n");
}

} // namespace
