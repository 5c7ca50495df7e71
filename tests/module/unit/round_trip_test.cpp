// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/xbm_status.h"
#include "entry/flt_entry.h"
#include "host/host_kernel.h"
#include "kernel/memory/memory_kernel.h"
#include "save_host.h"
#include "xbm_text.h"

namespace {

using Rows = std::vector<std::vector<uint8_t>>;

// Gathers the rows that one load delivers. load() must set rowBytes before fltLoad runs, because
// collectRow gets no length it uses and copies that many bytes from each row pointer.
struct Loaded {
    size_t rowBytes = 0;
    Rows rows;
};

int32_t collectRow(uintptr_t userData, BitmapDescriptor *, const uint8_t *row, int32_t, int32_t, int32_t,
                   uintptr_t)
{
    auto *loaded = reinterpret_cast<Loaded *>(userData);
    // Copies the bytes, so the later comparison does not depend on how long the caller's row
    // buffer lives. Rows are kept in order of arrival, so a load that delivers them in another
    // order fails the comparison.
    loaded->rows.emplace_back(row, row + loaded->rowBytes);
    return FLT_SUCCESS;
}

Rows randomRows(int32_t width, int32_t height, std::mt19937 &random)
{
    // Rounds up to whole bytes: a width of 13 takes (13 + 7) / 8 = 2. The padding bits get random
    // values too, which is why both sides of a comparison go through pixels().
    Rows rows(static_cast<size_t>(height), std::vector<uint8_t>(static_cast<size_t>((width + 7) / 8)));
    for (std::vector<uint8_t> &row : rows) {
        for (uint8_t &b : row)
            b = static_cast<uint8_t>(random());
    }
    return rows;
}

// Only the pixels count: the bits that pad a row to whole bytes are cleared.
Rows pixels(Rows rows, int32_t width, bool complement)
{
    // Keeps the high bits that hold pixels. For width 13 the shift is 12 % 8 + 1 = 5, and the low
    // byte of 0xFF00 >> 5 is 0xF8. Shifting by width % 8 instead would give 0 for width 8 and
    // clear a full byte.
    const uint8_t lastMask = static_cast<uint8_t>(0xFF00u >> (((width - 1) % 8) + 1));
    for (std::vector<uint8_t> &row : rows) {
        // Flipping comes before masking; the other way round, the cleared padding would turn into
        // ones.
        for (uint8_t &b : row)
            b = complement ? static_cast<uint8_t>(~b) : b;
        if (!row.empty())
            row.back() &= lastMask;
    }
    return rows;
}

// Hands back the status without checking it, since one caller expects the load to be refused.
int32_t load(const std::string &path, int32_t width, int32_t height, Loaded *loaded)
{
    BitmapDescriptor descriptor{};
    descriptor.width = width;
    descriptor.height = height;
    loaded->rowBytes = static_cast<size_t>((width + 7) / 8);
    LoadRequest request{};
    request.path = path.c_str();
    request.descriptor = &descriptor;
    request.rowCallback = collectRow;
    request.userData = reinterpret_cast<uintptr_t>(loaded);
    return fltLoad(&request);
}

// The width and height the file itself declares, as fltInfo reads them.
void expectDeclaredSize(const std::string &path, int32_t width, int32_t height)
{
    const int32_t handle = hostOpen(path.c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    ASSERT_GE(handle, 0);
    FileInfo info{};
    InfoRequest request{};
    request.fileHandle = handle;
    request.fileInfo = &info;
    // These checks do not stop the function on failure, so hostClose below is still reached.
    EXPECT_EQ(fltInfo(&request), FLT_SUCCESS);
    EXPECT_EQ(info.width, width);
    EXPECT_EQ(info.height, height);
    hostClose(handle);
}

TEST(RoundTrip, LoadsBackEverySizeSaved)
{
    std::mt19937 random(20240611);
    for (int32_t height = 0; height <= 5; ++height) {
        // Widths 1 to 70 cover rows of one to nine bytes and every count of pixels in the last
        // byte.
        for (int32_t width = 1; width <= 70; ++width) {
            SCOPED_TRACE(testing::Message() << width << " x " << height);
            memkernel::reset();
            savehost::SaveHost host(width, height, randomRows(width, height, random));
            ASSERT_EQ(host.save("round.xbm"), FLT_SUCCESS);
            Loaded loaded;
            if (height == 0) {
                // The header alone; a reader takes a height of 0 for a file
                // that is not an image, so nothing loads back.
                EXPECT_EQ(memkernel::fileContents("round.xbm"), xbmtext::header("round_xbm", width, 0));
                EXPECT_EQ(load("round.xbm", width, height, &loaded), FLT_ERR_NOT_THIS_FORMAT);
                EXPECT_TRUE(loaded.rows.empty());
            } else {
                expectDeclaredSize("round.xbm", width, height);
                ASSERT_EQ(load("round.xbm", width, height, &loaded), FLT_SUCCESS);
                EXPECT_EQ(pixels(loaded.rows, width, false), pixels(host.rows, width, false));
            }
            // Checked after the refused load of height 0 as well: neither outcome may leave a
            // handle open or memory allocated.
            EXPECT_EQ(memkernel::stats().openHandles, 0);
            EXPECT_EQ(memkernel::stats().liveAllocations, 0);
        }
    }
}

// A colour block that calls for complemented values stores every pixel
// flipped, and the load brings the flipped pixels back.
TEST(RoundTrip, LoadsBackComplementedPixelsWhenTheColoursInvert)
{
    std::mt19937 random(7);
    for (int32_t width : {1, 8, 13, 64}) {
        SCOPED_TRACE(width);
        memkernel::reset();
        savehost::SaveHost host(width, 3, randomRows(width, 3, random));
        host.colours[10] = 0;
        ASSERT_EQ(host.save("dark.xbm"), FLT_SUCCESS);
        Loaded loaded;
        ASSERT_EQ(load("dark.xbm", width, 3, &loaded), FLT_SUCCESS);
        // The flip is applied to the expected side. With width 1, a saved byte of 0x80 becomes
        // 0x7F and, once masked with 0x80, is expected back as 0x00.
        EXPECT_EQ(pixels(loaded.rows, width, false), pixels(host.rows, width, true));
    }
}

// Neighbouring characters differ, so a name cut from the wrong end or shifted by one does not
// match. All 37 characters are ones the expected names keep unchanged.
std::string cycled(size_t length)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789_";
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += letters[i % letters.size()];
    return text;
}

// File names that look like C keywords or would break the declaration if
// copied into it unchanged: each saved file still declares one name in all
// three lines, its own width and height, and loads back the same pixels.
TEST(RoundTrip, LoadsBackFilesSavedToAwkwardPaths)
{
    struct PathCase {
        std::string path;
        std::string name;
    };
    // The expected name is what follows the last slash or backslash, with each other byte outside
    // letters, digits and underscore turned into one underscore, so the two bytes of "\xc3\xa9"
    // give two. It is cut to 221 characters, and the cases of 221 and 222 sit on either side of
    // that limit.
    const PathCase cases[] = {
        {"shortcut.xbm", "shortcut_xbm"},
        {"char.xbm", "char_xbm"},
        {"short", "short"},
        {"unsigned char.xbm", "unsigned_char_xbm"},
        {"line\nfeed.xbm", "line_feed_xbm"},
        {"a\n#define a_width 1\n.xbm", "a__define_a_width_1__xbm"},
        {"brace}{.xbm", "brace___xbm"},
        {"}; x.xbm", "___x_xbm"},
        {"comma,0x01,.xbm", "comma_0x01__xbm"},
        {"dir/*open.xbm", "_open_xbm"},
        {"end*\\x.xbm", "x_xbm"},
        {"end */ x", "_x"},
        {"caf\xc3\xa9.xbm", "caf___xbm"},
        {"9lives", "9lives"},
        {"dir\\" + cycled(300), cycled(221)},
        {"/home/u/" + cycled(221), cycled(221)},
        {"/home/u/" + cycled(222), cycled(221)},
    };
    std::mt19937 random(99);
    for (const PathCase &c : cases) {
        SCOPED_TRACE(c.path);
        memkernel::reset();
        savehost::SaveHost host(13, 3, randomRows(13, 3, random));
        ASSERT_EQ(host.save(c.path.c_str()), FLT_SUCCESS);
        const std::string text = memkernel::fileContents(c.path);
        EXPECT_EQ(xbmtext::headerNames(text), (std::vector<std::string>{c.name, c.name, c.name}));
        // Compares everything through the character after the first brace. A brace leaking in from
        // the path would end the compared text early and fail here.
        EXPECT_EQ(text.compare(0, text.find('{') + 2, xbmtext::header(c.name, 13, 3)), 0);
        expectDeclaredSize(c.path, 13, 3);

        Loaded loaded;
        ASSERT_EQ(load(c.path, 13, 3, &loaded), FLT_SUCCESS);
        EXPECT_EQ(pixels(loaded.rows, 13, false), pixels(host.rows, 13, false));
    }
}

} // namespace
