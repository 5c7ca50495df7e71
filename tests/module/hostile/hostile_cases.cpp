// SPDX-License-Identifier: MIT
#include "hostile_cases.h"

#include "common/xbm_status.h"

namespace hostile {

// Builds XBM texts from string pieces and pairs them with results written out by hand, so the
// expected numbers do not come from the code under test. Cases append values to header() or reuse
// goodFile(), repeat() stretches a piece to hundreds of kilobytes, and described() and failing()
// fill in the fltInfo result. The functions share no mutable state and need no call order. Sizes
// are passed as text, so a case can hold 99999999999999999999, which no int32_t can. The text
// stops at the brace without a line end, so appended text continues that line unless it starts
// with one.
std::string header(const std::string &width, const std::string &height, const std::string &type)
{
    return "#define h_width " + width + "\n#define h_height " + height + "\nstatic unsigned " + type +
           " h_bits[] = {";
}

// The forbidden-byte test overwrites each position in turn and expects fltLoad to fail every time,
// so nothing may follow the line that holds the last value. That test also calls this while its
// globals are being initialised, so it must not depend on a global of this file that needs
// run-time initialisation.
std::string goodFile()
{
    // The line end after the brace separates header from values: the forbidden-byte test expects
    // fltInfo to fail before that point and succeed after it. At 16 pixels a row takes two values,
    // so the four values make two rows.
    return header("16", "2") + "\n 0x01, 0x80,\n 0xff, 0x00 };\n";
}

std::string repeat(const std::string &piece, size_t times)
{
    std::string out;
    // One allocation up front spares regrowing the string, which reaches 307200 bytes in the
    // largest cases. Zero times gives an empty string.
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

namespace {

constexpr int32_t kMax = 2147483647;
// 2147483648 does not fit a 32-bit int and the minus sign is applied after the literal gets its
// type, so the minimum is reached in two steps that both fit.
constexpr int32_t kMin = -2147483647 - 1;

// The size is rows padded to 4 bytes times height, kept modulo 2^32. 16 x 2 gives 4 * 2 = 8, while
// 8 x 2147483647 gives 8589934588, which wraps to 4294967292.
Expected described(int32_t width, int32_t height, uint32_t size)
{
    return Expected{FLT_SUCCESS, width, height, size};
}

// Width, height and size keep their zero defaults and are not compared; for a failure the
// in-memory test checks instead that the caller's info was left untouched.
Expected failing(int32_t status)
{
    return Expected{status};
}

} // namespace

// A load's row count is what was delivered before the call ended, even on failure: three values
// for a 16 x 2 image give one full row, then FLT_ERR_BAD_CONTENT. The single everyRow pattern is
// compared with each row, so it suits only cases whose rows are alike. Bytes are bit-reversed,
// hence 0x01 in the text and 0x80 in the row.
std::vector<HostileCase> hostileCases()
{
    // Each value fills one row of an 8-pixel image, so 51200 rows load and a request for 51201
    // fails after delivering 51200. Change this count together with the header height and the
    // size, 51200 * 4 = 204800.
    const std::string longValues = repeat(" 0x01,", 51200); // 300 KB, no line end
    // Texts with an embedded NUL need the explicit length, since a plain literal would stop at the
    // NUL; recount it when editing one. Several cases sit on either side of a limit: a
    // 253-character declaration line is accepted and a 261-character define is refused. Widths
    // 2147483641 and 2147483640 need 268435456 and 268435455 bytes a row, so the second descriptor
    // gets FLT_ERR_BAD_BUFFER. In values_out_of_range, -2147483649 saturates to the int32 minimum,
    // whose low byte is 0x00.
    return {
        {"width_int32_max",
         header("2147483647", "1") + " 0x01, };\n",
         described(kMax, 1, 268435456u),
         {{16, 1, FLT_ERR_BAD_BUFFER, 0}, {kMax, 1, FLT_ERR_BAD_CONTENT, 0}}},
        {"width_int32_min",
         header("-2147483648", "1") + " 0x01, };\n",
         described(kMin, 1, 268435456u),
         {{kMin, 1, FLT_ERR_BAD_BUFFER, 0}, {8, 1, FLT_ERR_BAD_BUFFER, 0}}},
        {"width_saturates_hex", header("0xFFFFFFFF", "1") + " 0x01 };\n", described(kMax, 1, 268435456u), {}},
        {"width_saturates_decimal",
         header("99999999999999999999", "-99999999999") + " 0x01 };\n",
         described(kMax, kMin, 0u),
         {{8, 1, FLT_ERR_BAD_BUFFER, 0}}},
        // width + 7 no longer fits 32 bits; the row length must still be right.
        {"row_length_overflows_int32",
         header("2147483641", "1") + " 0x01 };\n",
         described(2147483641, 1, 268435456u),
         {{2147483641, 1, FLT_ERR_BAD_CONTENT, 0}, {2147483640, 1, FLT_ERR_BAD_BUFFER, 0}}},
        // width x 1 + 31 wraps in unsigned 32 bits.
        {"width_minus_one",
         header("-1", "5") + " 0x01 };\n",
         described(-1, 5, 0u),
         {{-1, 2, FLT_SUCCESS, 2, true, {}}}},
        {"height_int32_max",
         header("8", "2147483647") + " 0x01, 0x02, 0x03 };\n",
         described(8, kMax, 4294967292u),
         {{8, kMax, FLT_ERR_BAD_CONTENT, 3}}},
        {"height_int32_min",
         header("8", "-2147483648") + " 0x01 };\n",
         described(8, kMin, 0u),
         {{8, kMin, FLT_SUCCESS, 0}}},
        // Rows of no bytes for widths down to -7; no row at all below.
        {"negative_sizes",
         header("-7", "-5") + " 0x01 };\n",
         described(-7, -5, 0u),
         {{-7, -5, FLT_SUCCESS, 0},
          {-7, 2, FLT_SUCCESS, 2, true, {}},
          {-8, 1, FLT_ERR_BAD_BUFFER, 0},
          {-8, -5, FLT_ERR_BAD_BUFFER, 0},
          {-16, 1, FLT_ERR_BAD_BUFFER, 0}}},
        {"long_line_in_header",
         header("8", "1") + repeat("x", 300 * 1024),
         failing(FLT_ERR_BAD_CONTENT),
         {{8, 1, FLT_ERR_BAD_CONTENT, 0}}},
        {"long_line_at_start",
         repeat("a", 300 * 1024),
         failing(FLT_ERR_BAD_CONTENT),
         {{8, 1, FLT_ERR_BAD_CONTENT, 0}}},
        {"long_line_of_values",
         header("8", "51200") + "\n" + longValues,
         described(8, 51200, 204800u),
         {{8, 51200, FLT_SUCCESS, 51200, true, {0x80}},
          {8, 51201, FLT_ERR_BAD_CONTENT, 51200, true, {0x80}}}},
        {"long_line_of_words",
         header("8", "1") + "\n" + repeat("word", 75000) + ", 0x01 };",
         described(8, 1, 4u),
         {{8, 1, FLT_ERR_BAD_CONTENT, 0}}},
        {"commas_then_a_value",
         header("8", "1") + "\n" + repeat(",", 300 * 1024) + " 0x01 };",
         described(8, 1, 4u),
         {{8, 1, FLT_SUCCESS, 1, true, {0x80}}}},
        {"only_blanks_short",
         repeat(" \t\r\n", 25),
         failing(FLT_ERR_BAD_CONTENT),
         {{8, 1, FLT_ERR_BAD_CONTENT, 0}}},
        {"only_blanks_long",
         repeat(" \t\r\n", 2500),
         failing(FLT_ERR_BAD_CONTENT),
         {{8, 1, FLT_ERR_BAD_CONTENT, 0}}},
        {"blanks_as_values",
         header("8", "1") + repeat(" \t\n", 2000),
         described(8, 1, 4u),
         {{8, 1, FLT_ERR_BAD_CONTENT, 0}}},
        {"values_out_of_range",
         header("24", "1") + " 0xFFFFFFFFFFFFFFFF, -1, -2147483649, };\n",
         described(24, 1, 4u),
         {{24, 1, FLT_SUCCESS, 1, true, {0xFF, 0xFF, 0x00}}}},
        {"long_image_name",
         "#define " + std::string(230, 'n') + "_width 8\n#define " + std::string(230, 'n') +
             "_height 1\nstatic char " + std::string(230, 'n') + "_bits[] = {\n 0x01 };\n",
         described(8, 1, 4u),
         {{8, 1, FLT_SUCCESS, 1, true, {0x80}}}},
        {"define_line_too_long",
         "#define " + std::string(245, 'n') + "_width 8\n",
         failing(FLT_ERR_BAD_CONTENT),
         {}},
        // DXF look-alikes: the sniff decides fltInfo only; fltLoad does not sniff.
        {"dxf_section",
         "0\nSECTION\n  2\nHEADER\n",
         failing(FLT_ERR_NOT_THIS_FORMAT),
         {{8, 1, FLT_ERR_BAD_CONTENT, 0}}},
        {"dxf_section_then_xbm",
         "  0\r\nsection\r\n" + goodFile(),
         failing(FLT_ERR_NOT_THIS_FORMAT),
         {{16, 2, FLT_SUCCESS, 2}}},
        {"dxf_comment_then_xbm",
         "999\n" + goodFile(),
         failing(FLT_ERR_NOT_THIS_FORMAT),
         {{16, 2, FLT_SUCCESS, 2}}},
        {"dxf_comment_nul",
         std::string("999\0\x80\xff", 6),
         failing(FLT_ERR_NOT_THIS_FORMAT),
         {{8, 1, FLT_ERR_BAD_CONTENT, 0}}},
        {"dxf_entities_then_xbm",
         "0\nENTITIES\n" + goodFile(),
         described(16, 2, 8u),
         {{16, 2, FLT_SUCCESS, 2}}},
        {"dxf_vertical_tab", "0\vSECTION\n" + goodFile(), failing(FLT_ERR_BAD_CONTENT), {}},
        {"dxf_nul_before_section",
         std::string("0\n\0SECTION\n", 11) + goodFile(),
         failing(FLT_ERR_BAD_CONTENT),
         {}},
        {"dxf_section_past_sniff", "0" + repeat(" ", 1100) + "SECTION\n", failing(FLT_ERR_BAD_CONTENT), {}},
        {"dxf_section_first", "SECTION\n0\n" + goodFile(), described(16, 2, 8u), {{16, 2, FLT_SUCCESS, 2}}},
        // Files that end inside a value or a declaration.
        {"ends_after_0x", header("8", "1") + " 0x", described(8, 1, 4u), {{8, 1, FLT_ERR_BAD_CONTENT, 0}}},
        {"ends_inside_hex",
         header("8", "2") + " 0x01, 0x1",
         described(8, 2, 8u),
         {{8, 2, FLT_SUCCESS, 2, true, {0x80}}}},
        {"ends_after_brace", header("8", "1"), described(8, 1, 4u), {{8, 1, FLT_ERR_BAD_CONTENT, 0}}},
        {"ends_inside_width", "#define h_width 1", failing(FLT_ERR_BAD_CONTENT), {}},
        {"ends_inside_type",
         "#define h_width 8\n#define h_height 1\nstatic unsigned ch",
         failing(FLT_ERR_BAD_CONTENT),
         {}},
        {"ends_before_brace",
         "#define h_width 8\n#define h_height 1\nstatic unsigned char h_bits[] =",
         failing(FLT_ERR_BAD_CONTENT),
         {}},
        {"ends_inside_second_row",
         header("16", "2") + " 0x01, 0x02,\n 0x03",
         described(16, 2, 8u),
         {{16, 2, FLT_ERR_BAD_CONTENT, 1}}},
    };
}

} // namespace hostile
