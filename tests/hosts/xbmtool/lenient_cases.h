// SPDX-License-Identifier: MIT
// Files of the shapes that real projects ship and the module refuses, with
// what xbmtool says of each and the PBM that --lenient decodes, as netpbm's
// xbmtopbm does (tests/module/interop/xbmtool_test.cpp holds them against it).
#ifndef XBMTOOL_TESTS_LENIENT_CASES_H
#define XBMTOOL_TESTS_LENIENT_CASES_H

#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"

struct LenientCase {
    const char *label;
    std::string content;
    std::string refusal; // without --lenient, before the hint
    std::vector<std::string> notes;
    std::string pbm;
    bool xbmtopbmAgrees = true; // it reads short arrays its own way
};

inline void PrintTo(const LenientCase &c, std::ostream *os)
{
    *os << c.label;
}

inline std::string arrayNote(int line, const std::string &array, const std::string &define)
{
    return "line " + std::to_string(line) + ": the array " + array + " is not named after " + define +
           "; read anyway";
}

inline std::string missingArray(int endLine, const std::string &name)
{
    return "the file ends at line " + std::to_string(endLine) + " before any line declares the array " +
           name + "_bits, named after the first #define, on line ";
}

inline const LenientCase kLenientCases[] = {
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
    // Names that hold what the module's header reader looks for: the
    // mended text names the image plainly, so that the '{' is not taken
    // for the array's brace, nor the line that declares the array for a
    // #define.
    {"NameHoldsABrace",
     "#define a{_width 8\n#define a{_height 1\nstatic char x_bits[] = {\n 0x01, 0x02 };\n",
     missingArray(4, "a{") + "1",
     {arrayNote(3, "x_bits", "a{_width")},
     bytes("P4\n8 1\n\x80")},
    {"NameHoldsADefine",
     "#define a#define_width 8\n#define a#define_height 1\nstatic char x_bits[] = {\n 0x01 };\n",
     missingArray(4, "a#define") + "1",
     {arrayNote(3, "x_bits", "a#define_width")},
     bytes("P4\n8 1\n\x80")},
    // The hot spot's #define names the image, and stays one.
    {"HotSpotNamesTheImage",
     "#define img_x_hot 3\n#define img_y_hot 0\n#define img_width 8\n#define img_height 1\n"
     "static char other_bits[] = {\n 0x01 };\n",
     missingArray(6, "img_x") + "1",
     {arrayNote(5, "other_bits", "img_x_hot")},
     bytes("P4\n8 1\n\x80")},
    // Arrays of short stay as the module reads them.
    {"Short",
     "#define s_width 16\n#define s_height 1\nstatic short t_bits[] = { 0x0001 };\n",
     missingArray(3, "s") + "1",
     {arrayNote(3, "t_bits", "s_width")},
     bytes("P4\n16 1\n\x80\x00"),
     false},
};

#endif
