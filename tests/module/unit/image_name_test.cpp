// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "common/xbm_status.h"
#include "entry/xbm_entry.h"

namespace {

// Runs xbmImageName with a buffer of the regular size and checks status and terminator. The checks
// are EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
std::string imageName(const std::string &path)
{
    char name[XBM_IMAGE_NAME_SIZE];
    // Without this fill, a zero byte already on the stack could pass for the terminator looked for
    // below.
    memset(name, '#', sizeof name);
    EXPECT_EQ(xbmImageName(path.c_str(), name, sizeof name), FLT_SUCCESS);
    EXPECT_NE(memchr(name, '\0', sizeof name), nullptr);
    return name;
}

TEST(ImageName, KeepsTheLastComponentAsOneIdentifier)
{
    struct NameCase {
        const char *path;
        const char *name;
    };
    // Both kinds of slash separate components, and the last separator of either kind counts. Bytes
    // other than letters, digits and underscores become one underscore each, so the two bytes
    // \xc3\xa9 and the dot after them give three.
    const NameCase cases[] = {
        {"C:\\pics\\my pic.xbm", "my_pic_xbm"},
        {"C:\\dir\\my pic.xbm", "my_pic_xbm"},
        {"/home/u/my pic.xbm", "my_pic_xbm"},
        {"a.b c", "a_b_c"},
        {"plain", "plain"},
        {"Mixed_Case09", "Mixed_Case09"},
        {"a/b\\c/d.xbm", "d_xbm"},
        {"a\\b/c\\d.xbm", "d_xbm"},
        {"dir/", ""},
        {"", ""},
        {"line\nfeed.xbm", "line_feed_xbm"},
        {"brace}{.xbm", "brace___xbm"},
        {"a,b;c.xbm", "a_b_c_xbm"},
        {"dir/*open.xbm", "_open_xbm"},
        {"close*\\x.xbm", "x_xbm"},
        {"tab\there-~!\"#", "tab_here_____"},
        {"caf\xc3\xa9.xbm", "caf___xbm"},
        {"\x7f\x80\xff", "___"},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(imageName(c.path), c.name);
    }
}

// The name never takes more than nameSize bytes with its terminator, and
// nothing after them is touched.
TEST(ImageName, StaysWithinTheBuffer)
{
    struct SizeCase {
        size_t componentLength;
        size_t nameSize;
        size_t nameLength;
    };
    // The expected length is the smaller of componentLength and nameSize - 1: 300 into 256 gives
    // 255, and 3 into 1 leaves room for the terminator alone.
    const SizeCase cases[] = {
        {255, 256, 255}, {256, 256, 255}, {300, 256, 255}, {5, 6, 5}, {6, 6, 5}, {3, 1, 0}, {3, 2, 1},
    };
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.componentLength << " into " << c.nameSize);
        std::string component;
        for (size_t i = 0; i < c.componentLength; ++i)
            component += static_cast<char>('a' + i % 26);
        // Larger than the largest nameSize, 256, so at least 144 bytes remain behind the name to
        // show a write past its end.
        char buffer[400];
        memset(buffer, '#', sizeof buffer);
        // The directory in front must not use up any of the length allowed for the name.
        xbmImageName(("dir\\" + component).c_str(), buffer, c.nameSize);
        EXPECT_EQ(std::string(buffer), component.substr(0, c.nameLength));
        for (size_t i = c.nameSize; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], '#') << "byte " << i;
    }

    // With size 0 there is no room even for a terminator, so this single byte must stay as it is.
    char untouched = '#';
    xbmImageName("name", &untouched, 0);
    EXPECT_EQ(untouched, '#');
}

} // namespace
