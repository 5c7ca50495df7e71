// SPDX-License-Identifier: MIT
// Small XBM and PBM files whose pixels every test knows.
#ifndef XBMTOOL_TESTS_FIXTURES_H
#define XBMTOOL_TESTS_FIXTURES_H

#include <cstddef>
#include <string>

// A string of every byte of a literal, NULs included.
template <size_t N> std::string bytes(const char (&literal)[N])
{
    return std::string(literal, N - 1);
}

// 10 x 3. Row 0: pixels 0 and 9 black; row 1: all black; row 2: all white,
// though its second value sets the six padding bits, which no output may
// carry.
inline const std::string kTenByThree = "#define t_width 10\n"
                                       "#define t_height 3\n"
                                       "static unsigned char t_bits[] = {\n"
                                       "   0x01, 0x02, 0xff, 0x03, 0x00, 0xfc };\n";
// The same pixels as binary PBM rows, most significant bit first.
inline const std::string kTenByThreeP4 = bytes("P4\n10 3\n\x80\x40\xff\xc0\x00\x00");
// Whether pixel (x, y) of kTenByThree is black.
inline bool tenByThreeBlack(int x, int y)
{
    return (y == 0 && (x == 0 || x == 9)) || y == 1;
}

// kTenByThree as the module saves it under the image name given.
inline std::string savedTenByThree(const std::string &name)
{
    return "#define " + name + "_width 10 \n#define " + name + "_height 3 \nstatic unsigned char " + name +
           "_bits[] = { \n 0x01 , 0x02 ,\n 0xff , 0x03 ,\n 0x00 , 0x00 }; \n";
}

// The array stops after the first row.
inline const std::string kTruncated = "#define t_width 16\n"
                                      "#define t_height 4\n"
                                      "static unsigned char t_bits[] = {\n"
                                      "   0x01, 0x02,\n";

inline const std::string kDxf = "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n";

#endif
