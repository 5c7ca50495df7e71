// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

#include "read/xbm_read.h"

namespace {

// Runs a table of texts through xbmParseInteger and checks two results for each one: the value
// returned and the place where parsing stopped. One test body serves three tables, which hold
// numbers in the different bases, texts without a usable number, and values at or past the limits
// of int32_t. A new case needs only a new row, with its end offset counted in bytes from the start
// of the text.
struct IntegerCase {
    const char *text;
    int32_t value;
    int endOffset; // where end points, from the start of the text
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const IntegerCase &c, std::ostream *out)
{
    *out << '"' << c.text << '"';
}

class ParseIntegerCases : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ParseIntegerCases, ValueAndEnd)
{
    const IntegerCase &c = GetParam();
    const char *end = nullptr;
    EXPECT_EQ(xbmParseInteger(c.text, &end), c.value);
    // The offset counts leading blanks and the sign as well as the digits: "  -12" ends at 2 + 1 +
    // 2 = 5.
    EXPECT_EQ(end - c.text, c.endOffset);
    // A caller may pass null when it has no use for the end, and the value must not change.
    EXPECT_EQ(xbmParseInteger(c.text, nullptr), c.value);
}

// A leading 0 selects octal, so "08" stops before the 8 with value 0 and end 1, while "0779" reads
// 077, which is 7 * 8 + 7 = 63, and stops before the 9.
INSTANTIATE_TEST_SUITE_P(
    Bases, ParseIntegerCases,
    ::testing::Values(IntegerCase{"  -12", -12, 5}, IntegerCase{"+7;", 7, 2}, IntegerCase{"0x1F,", 31, 4},
                      IntegerCase{"0X1f", 31, 4}, IntegerCase{"0xAbCdEf", 0xABCDEF, 8},
                      IntegerCase{"010", 8, 3}, IntegerCase{"0", 0, 1}, IntegerCase{"0x0,", 0, 3},
                      IntegerCase{"255 ", 255, 3}, IntegerCase{"-0x10", -16, 5},
                      IntegerCase{" \t\n\v\f\r5", 5, 7},
                      // The first character that is no digit of the base ends the number.
                      IntegerCase{"08", 0, 1}, IntegerCase{"0x1fz", 31, 4}, IntegerCase{"12abc", 12, 2},
                      IntegerCase{"1e5", 1, 1}, IntegerCase{"0779", 63, 3}));

// Without a digit the end goes back to the very start, even when blanks, a sign or "0x" came
// first. That is how a caller tells "0x," (value 0, end 0) from a real zero such as "0" (value 0,
// end 1).
INSTANTIATE_TEST_SUITE_P(NoDigits, ParseIntegerCases,
                         ::testing::Values(IntegerCase{"0x,", 0, 0}, IntegerCase{"0xg", 0, 0},
                                           IntegerCase{"", 0, 0}, IntegerCase{"abc", 0, 0},
                                           IntegerCase{"  -", 0, 0}, IntegerCase{"- 5", 0, 0},
                                           IntegerCase{"--5", 0, 0}, IntegerCase{"};", 0, 0},
                                           IntegerCase{"\xB9", 0, 0},
                                           // No byte at or above 0x80 is a blank, whatever the locale.
                                           IntegerCase{"\xA0"
                                                       "5",
                                                       0, 0},
                                           IntegerCase{"\x85"
                                                       "5",
                                                       0, 0}));

// Values out of range clamp to the limit on their own side and do not wrap: "0xFFFFFFFF" gives
// INT32_MAX, not -1. The pairs around each limit pin the exact edge, since "-2147483648" still
// fits and "-2147483649" is clamped to the same value.
INSTANTIATE_TEST_SUITE_P(
    Overflow, ParseIntegerCases,
    ::testing::Values(IntegerCase{"99999999999", INT32_MAX, 11}, IntegerCase{"-99999999999", INT32_MIN, 12},
                      IntegerCase{"2147483647", INT32_MAX, 10}, IntegerCase{"2147483648", INT32_MAX, 10},
                      IntegerCase{"-2147483647", -2147483647, 11}, IntegerCase{"-2147483648", INT32_MIN, 11},
                      IntegerCase{"-2147483649", INT32_MIN, 11}, IntegerCase{"4294967295", INT32_MAX, 10},
                      IntegerCase{"4294967296", INT32_MAX, 10}, IntegerCase{"0xFFFFFFFF", INT32_MAX, 10},
                      IntegerCase{"-0x80000000", INT32_MIN, 11}, IntegerCase{"-0xFFFFFFFF", INT32_MIN, 11},
                      IntegerCase{"0x7fffffff", INT32_MAX, 10}, IntegerCase{"-0x7FFFFFFF", -2147483647, 11},
                      // Digits after an overflow are still consumed.
                      IntegerCase{"99999999999999999999,", INT32_MAX, 20},
                      IntegerCase{"0x123456789abcdef0 ", INT32_MAX, 18},
                      IntegerCase{"077777777777", INT32_MAX, 12}));

} // namespace
