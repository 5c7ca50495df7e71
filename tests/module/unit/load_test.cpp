// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "common/xbm_status.h"
#include "entry/flt_entry.h"
#include "load_harness.h"
#include "memory_file.h"
#include "read/xbm_read.h"

namespace {

using loadtest::LoadHarness;
using memkernel::Service;
using Bytes = std::vector<uint8_t>;

// The load opens its file by path and not by handle, so the name stored in the kernel and the one
// given to LoadHarness must agree.
constexpr char kPath[] = "image.xbm";

// A 16-pixel-wide image of the given rows (two 8-bit values each).
std::string xbm16(int32_t height, const std::string &values)
{
    return "#define img_width 16\n#define img_height " + std::to_string(height) +
           "\nstatic unsigned char img_bits[] = {\n" + values + " };\n";
}

// No value but 0xff and 0x00 reads the same with its bits reversed, so rows delivered without the
// reversal would not match.
const std::string kThreeRows = xbm16(3, " 0x01, 0x80,\n 0xff, 0x00,\n 0x0f, 0x30");

// The reset clears files, faults and counts, so it has to come before any failCall of the same
// test.
void putFile(const std::string &bytes)
{
    memkernel::reset();
    memkernel::putFile(kPath, bytes);
}

// Unlike fltInfo, the load opens the file itself, so no handle may be left open after it.
void expectAllReleased()
{
    EXPECT_EQ(memkernel::stats().openHandles, 0);
    EXPECT_EQ(memkernel::stats().liveAllocations, 0);
    EXPECT_EQ(memkernel::stats().badFrees, 0);
    EXPECT_EQ(memkernel::stats().badHandles, 0);
}

TEST(LoadEntry, DeliversRowsInFileOrder)
{
    putFile(kThreeRows);
    LoadHarness load(kPath, 16, 3);
    ASSERT_EQ(load.run(), FLT_SUCCESS);
    // The bits of each value are mirrored, because XBM keeps the leftmost pixel in the lowest bit:
    // 0x01 becomes 0x80, and 0x30 (0011 0000) becomes 0x0C (0000 1100).
    EXPECT_EQ(load.rows(), (std::vector<Bytes>{{0x80, 0x01}, {0xFF, 0x00}, {0xF0, 0x0C}}));
    expectAllReleased();
    EXPECT_EQ(memkernel::calls(Service::open), 1);
    EXPECT_EQ(memkernel::calls(Service::close), 1);
}

TEST(LoadEntry, SixteenBitValues)
{
    putFile("#define img_width 16\n#define img_height 2\nstatic short img_bits[] = {\n 0x0001, 0x8000 };\n");
    LoadHarness load(kPath, 16, 2);
    ASSERT_EQ(load.run(), FLT_SUCCESS);
    // A 16-bit value gives its low byte first, each byte mirrored: 0x0001 becomes 0x80, 0x00 and
    // 0x8000 becomes 0x00, 0x01.
    EXPECT_EQ(load.rows(), (std::vector<Bytes>{{0x80, 0x00}, {0x00, 0x01}}));
}

// A name with "short" in it, declared char, holds 8-bit values.
TEST(LoadEntry, ShortcutNameLoadsEightBitValues)
{
    putFile("#define shortcut_xbm_width 8\n#define shortcut_xbm_height 2\n"
            "static unsigned char shortcut_xbm_bits[] = {\n 0x01, 0x02 };\n");
    LoadHarness load(kPath, 8, 2);
    ASSERT_EQ(load.run(), FLT_SUCCESS);
    // Two values fill two rows of one byte. Read as 16-bit values they would not fit rows of 8
    // pixels.
    EXPECT_EQ(load.rows(), (std::vector<Bytes>{{0x80}, {0x40}}));
}

TEST(LoadEntry, FlagsMarkFirstAndLastRow)
{
    putFile(xbm16(1, " 0x01, 0x80"));
    LoadHarness one(kPath, 16, 1);
    ASSERT_EQ(one.run(), FLT_SUCCESS);
    // The flags are a sum: 3 for every row, 4 more for the first and 8 more for the last. A single
    // row is both, so 3 + 4 + 8 gives 15.
    EXPECT_EQ(one.flags(), (std::vector<int32_t>{15}));

    putFile(kThreeRows);
    LoadHarness three(kPath, 16, 3);
    ASSERT_EQ(three.run(), FLT_SUCCESS);
    // First, middle and last row: 3 + 4, 3, and 3 + 8.
    EXPECT_EQ(three.flags(), (std::vector<int32_t>{7, 3, 11}));
}

TEST(LoadEntry, CallbackGetsSevenArguments)
{
    putFile(kThreeRows);
    LoadHarness load(kPath, 16, 3);
    // Two distinct values in the request show that each reaches its own argument unchanged and
    // that they are not swapped.
    load.request.userData = reinterpret_cast<uintptr_t>(&load);
    load.request.hostValue = static_cast<uintptr_t>(0xC0FFEE42u);
    ASSERT_EQ(load.run(), FLT_SUCCESS);
    ASSERT_EQ(load.calls.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        const loadtest::RowCall &call = load.calls[static_cast<size_t>(i)];
        EXPECT_EQ(call.userData, reinterpret_cast<uintptr_t>(&load));
        EXPECT_EQ(call.descriptor, &load.descriptor);
        // A callback must copy a row it wants to keep, since the next row overwrites the same
        // buffer.
        EXPECT_EQ(call.rowPointer, load.calls[0].rowPointer); // one buffer, reused
        EXPECT_NE(call.rowPointer, nullptr);
        EXPECT_EQ(call.rowIndex, i);
        EXPECT_EQ(call.sixth, 1);
        EXPECT_EQ(call.hostValue, static_cast<uintptr_t>(0xC0FFEE42u));
    }
}

TEST(LoadEntry, SetsDescriptorFieldsAndPalette)
{
    putFile(kThreeRows);
    LoadHarness load(kPath, 16, 3);
    // Makes untouched host fields recognizable. Width and height are set again afterwards because
    // the load works from them.
    memset(&load.descriptor, 0x77, sizeof load.descriptor);
    load.descriptor.width = 16;
    load.descriptor.height = 3;
    ASSERT_EQ(load.run(), FLT_SUCCESS);
    EXPECT_EQ(load.descriptor.orientation, 0);
    EXPECT_EQ(load.descriptor.hostField36, 2);
    EXPECT_EQ(load.descriptor.hostField48, 2);
    ASSERT_EQ(memkernel::stats().palettes.size(), 1u);
    // The in-memory kernel numbers its palettes from 0x5A000001.
    EXPECT_EQ(load.descriptor.palette, 0x5A000001u);
    // Four bytes for each of the two pixel values, compared in the order in which the kernel
    // received them.
    EXPECT_EQ(memkernel::stats().palettes[0], (Bytes{0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}));
    // The host's own fields stay as they were.
    EXPECT_EQ(load.descriptor.hostField0[0], 0x77777777);
    EXPECT_EQ(load.descriptor.hostField0[1], 0x77777777);
    for (int32_t field : load.descriptor.hostField16)
        EXPECT_EQ(field, 0x77777777);
    EXPECT_EQ(load.descriptor.width, 16);
    EXPECT_EQ(load.descriptor.height, 3);
}

TEST(LoadEntry, CallbackFailureEndsLoadAndReleasesEverything)
{
    // The callback's own status comes back unchanged, whatever its sign. A result of 0 stops the
    // load as well and must not be taken for success.
    for (int32_t failure : {0, -12345, 77}) {
        putFile(kThreeRows);
        LoadHarness load(kPath, 16, 3);
        load.failAtRow = 1;
        load.failStatus = failure;
        EXPECT_EQ(load.run(), failure);
        // Rows 0 and 1 were delivered; the failure in row 1 keeps row 2 from being sent.
        EXPECT_EQ(load.calls.size(), 2u);
        expectAllReleased();
        EXPECT_EQ(memkernel::calls(Service::close), 1);
    }
    putFile(kThreeRows);
    LoadHarness load(kPath, 16, 3);
    // A failure in the last row still decides the result, although no row is left to skip.
    load.failAtRow = 2;
    EXPECT_EQ(load.run(), 0);
    EXPECT_EQ(load.calls.size(), 3u);
    expectAllReleased();
}

// The file's own height is not consulted.
TEST(LoadEntry, DescriptorHeightDecidesRowCount)
{
    putFile(kThreeRows);
    LoadHarness fewer(kPath, 16, 2);
    ASSERT_EQ(fewer.run(), FLT_SUCCESS);
    EXPECT_EQ(fewer.rows(), (std::vector<Bytes>{{0x80, 0x01}, {0xFF, 0x00}}));
    // The last-row flag follows the descriptor too: with height 2, row 1 gets 11 although the file
    // holds a third row.
    EXPECT_EQ(fewer.flags(), (std::vector<int32_t>{7, 11}));

    // The header says one row while the data has three, so delivering three shows that the
    // header's height sets no limit.
    putFile(xbm16(1, " 0x01, 0x80,\n 0xff, 0x00,\n 0x0f, 0x30"));
    LoadHarness more(kPath, 16, 3);
    ASSERT_EQ(more.run(), FLT_SUCCESS);
    EXPECT_EQ(more.rows().size(), 3u);

    for (int32_t height : {0, -1}) {
        putFile(kThreeRows);
        LoadHarness none(kPath, 16, height);
        EXPECT_EQ(none.run(), FLT_SUCCESS) << "height " << height;
        EXPECT_TRUE(none.calls.empty());
        // The palette is made before the rows, so it exists even when there are none to deliver.
        EXPECT_EQ(memkernel::stats().palettes.size(), 1u);
        expectAllReleased();
    }
}

// The height is read again before every row.
TEST(LoadEntry, HeightChangedByHostEndsRowsEarly)
{
    putFile(kThreeRows);
    LoadHarness load(kPath, 16, 3);
    // Runs during row 0. Afterwards row index 1 is no longer below the height of 1, so the loop
    // ends, and ending early counts as success.
    load.onRow = [](BitmapDescriptor &descriptor, int32_t) { descriptor.height = 1; };
    ASSERT_EQ(load.run(), FLT_SUCCESS);
    EXPECT_EQ(load.calls.size(), 1u);
}

// The orientation the host sets during row 0, and the flags expected for the five rows.
struct OrientationCase {
    int32_t orientation;
    std::vector<int32_t> flags;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const OrientationCase &c, std::ostream *out)
{
    *out << "orientation " << c.orientation;
}

class LoadOrientation : public ::testing::TestWithParam<OrientationCase> {};

// The orientation is reset to 0 before the rows and read again for every
// row. The host sets it during row 0; from row 1 on, orientations 4, 5, 7
// and 8 count rows along the width (3 here), so row 2 is the last.
TEST_P(LoadOrientation, DecidesLastRow)
{
    const OrientationCase &c = GetParam();
    // Ten values make five rows, more than the width of 3 set later, so counting along the width
    // and along the height give different flags.
    putFile(xbm16(5, " 1, 2,\n 3, 4,\n 5, 6,\n 7, 8,\n 9, 10"));
    // Width 16 in the file; 9 needs the same two bytes a row.
    LoadHarness load(kPath, 9, 5);
    // Set before the load to show the reset: the callback for row 0 must see 0 and not this value.
    load.descriptor.orientation = c.orientation;
    const int32_t orientation = c.orientation;
    load.onRow = [orientation](BitmapDescriptor &descriptor, int32_t rowIndex) {
        EXPECT_EQ(descriptor.orientation, rowIndex == 0 ? 0 : orientation);
        descriptor.orientation = orientation;
        // The row length was settled at two bytes before the first row, so the new width affects
        // the last-row flag and not the size of the rows.
        descriptor.width = 3;
    };
    ASSERT_EQ(load.run(), FLT_SUCCESS);
    EXPECT_EQ(load.flags(), c.flags);
}

// Row 2 is flagged as the last because 3 - 1 is 2, yet rows 3 and 4 still follow: how many rows
// are sent depends on the height alone.
const std::vector<int32_t> kAlongWidth{7, 3, 11, 3, 3};
const std::vector<int32_t> kAlongHeight{7, 3, 3, 3, 11};

// 0 and 9 lie outside the range 1 to 8 and count along the height, as 1, 3 and 6 do.
INSTANTIATE_TEST_SUITE_P(LoadEntry, LoadOrientation,
                         ::testing::Values(OrientationCase{4, kAlongWidth}, OrientationCase{5, kAlongWidth},
                                           OrientationCase{7, kAlongWidth}, OrientationCase{8, kAlongWidth},
                                           OrientationCase{0, kAlongHeight}, OrientationCase{1, kAlongHeight},
                                           OrientationCase{3, kAlongHeight}, OrientationCase{6, kAlongHeight},
                                           OrientationCase{9, kAlongHeight}));

TEST(LoadEntry, NullPathTouchesNothing)
{
    memkernel::reset();
    LoadHarness load(nullptr, 16, 3);
    // Overwrites the width and height as well, which is harmless because a null path is refused
    // before the descriptor is used.
    memset(&load.descriptor, 0x33, sizeof load.descriptor);
    BitmapDescriptor before = load.descriptor;
    EXPECT_EQ(load.run(), FLT_ERR_NO_FILE_NAME);
    EXPECT_EQ(memcmp(&before, &load.descriptor, sizeof before), 0);
    EXPECT_EQ(memkernel::calls(Service::open), 0);
}

TEST(LoadEntry, MissingFileCannotBeOpened)
{
    putFile(kThreeRows);
    LoadHarness load("missing.xbm", 16, 3);
    EXPECT_EQ(load.run(), FLT_ERR_OPEN);
    EXPECT_TRUE(load.calls.empty());
    expectAllReleased();
}

TEST(LoadEntry, HeaderFailureClosesFileAndLeavesDescriptor)
{
    putFile("#define img_width 16\n#define img_height 3\nstatic int img_bits[] = {\n 0x01 };\n");
    LoadHarness load(kPath, 16, 3);
    // A value other than the 0 that a load sets, so it shows that the descriptor is untouched
    // until the header has been accepted.
    load.descriptor.orientation = 5;
    EXPECT_EQ(load.run(), FLT_ERR_NOT_THIS_FORMAT);
    EXPECT_EQ(load.descriptor.orientation, 5);
    EXPECT_EQ(memkernel::calls(Service::palette), 0);
    expectAllReleased();
}

TEST(LoadEntry, RowLengthMustMatchFile)
{
    putFile(kThreeRows);
    // Lengths are compared in whole bytes: 15 pixels need two bytes just as the file's 16 do,
    // while 24 need three and are refused below.
    LoadHarness narrower(kPath, 15, 3);
    EXPECT_EQ(narrower.run(), FLT_SUCCESS);
    EXPECT_EQ(narrower.rows().size(), 3u);

    putFile(kThreeRows);
    LoadHarness wider(kPath, 24, 3);
    EXPECT_EQ(wider.run(), FLT_ERR_BAD_BUFFER);
    EXPECT_TRUE(wider.calls.empty());
    expectAllReleased();
}

// Below -7 no row length fits: nothing is allocated for the row.
TEST(LoadEntry, WidthBelowMinusSevenAllocatesNoRow)
{
    // Rounding up as (width + 7) / 8 truncates toward zero in C++, so -8 and -14 would give 0 and
    // only -15 a negative length. All of them must be refused, including those whose quotient
    // looks like an empty row.
    for (int32_t width : {-8, -14, -15, INT32_MIN}) {
        putFile(kThreeRows);
        LoadHarness load(kPath, width, 3);
        EXPECT_EQ(load.run(), FLT_ERR_BAD_BUFFER) << "width " << width;
        EXPECT_EQ(memkernel::calls(Service::alloc), 1) << "only the image name, width " << width;
        // The palette is already in the descriptor by the time the row length is refused.
        EXPECT_EQ(load.descriptor.palette, 0x5A000001u);
        expectAllReleased();
    }
}

// Widths -7 to 0 give rows of 0 bytes, which only a file of negative width
// matches.
TEST(LoadEntry, EmptyRowsKeepTheRules)
{
    for (int32_t width : {-7, 0}) {
        putFile(kThreeRows);
        // With height 0 no row is read, so the difference from the file's two bytes a row goes
        // unnoticed and the load succeeds.
        LoadHarness noRows(kPath, width, 0);
        EXPECT_EQ(noRows.run(), FLT_SUCCESS) << "width " << width;
        // The row buffer is allocated even for a length of 0 bytes.
        EXPECT_EQ(memkernel::calls(Service::alloc), 2) << "name and row, width " << width;
        expectAllReleased();

        putFile(kThreeRows);
        LoadHarness mismatch(kPath, width, 2);
        EXPECT_EQ(mismatch.run(), FLT_ERR_BAD_BUFFER) << "width " << width;
        expectAllReleased();

        // A width of -3 gives (-3 + 7) / 8, which is 0 bytes a row, so the array needs no values.
        putFile("#define img_width -3\n#define img_height 2\nstatic char img_bits[] = {\n};\n");
        LoadHarness empty(kPath, width, 2);
        EXPECT_EQ(empty.run(), FLT_SUCCESS) << "width " << width;
        // Empty rows are still delivered one by one, with the usual flags for first and last.
        EXPECT_EQ(empty.flags(), (std::vector<int32_t>{7, 11}));
        expectAllReleased();
    }
}

TEST(LoadEntry, TooFewValuesEndAfterCompleteRows)
{
    putFile(xbm16(3, " 0x01, 0x80,\n 0xff, 0x00,\n 0x0f"));
    LoadHarness load(kPath, 16, 3);
    EXPECT_EQ(load.run(), FLT_ERR_BAD_CONTENT);
    // The third row has one of its two values, and a row that cannot be completed is not
    // delivered. The two before it have already reached the host.
    EXPECT_EQ(load.rows(), (std::vector<Bytes>{{0x80, 0x01}, {0xFF, 0x00}}));
    expectAllReleased();
}

TEST(LoadEntry, RowAllocationFailure)
{
    putFile(kThreeRows);
    memkernel::failCall(Service::alloc, 2); // the first is the image name
    LoadHarness load(kPath, 16, 3);
    EXPECT_EQ(load.run(), FLT_ERR_ROW_MEMORY);
    EXPECT_TRUE(memkernel::faultReached());
    // The palette is made before the row buffer, so the descriptor holds it even though the load
    // fails.
    EXPECT_EQ(load.descriptor.palette, 0x5A000001u);
    EXPECT_TRUE(load.calls.empty());
    expectAllReleased();
}

// The seek after the header reader's is the one to the data offset.
TEST(LoadEntry, DataOffsetSeekFailure)
{
    // Reads the header once on its own to count its seeks, so the test does not depend on a fixed
    // number.
    const int32_t handle = memkernel::openBytes(kThreeRows, 0, kPath);
    XbmHeader header{};
    ASSERT_EQ(xbmReadHeader(handle, &header), FLT_SUCCESS);
    const int headerSeeks = memkernel::calls(Service::seek);

    // The reset starts the count again, so the load's seeks are numbered from 1 and the one after
    // the header's is headerSeeks + 1.
    putFile(kThreeRows);
    memkernel::failCall(Service::seek, headerSeeks + 1);
    LoadHarness load(kPath, 16, 3);
    EXPECT_EQ(load.run(), FLT_ERR_SEEK);
    EXPECT_TRUE(memkernel::faultReached());
    EXPECT_TRUE(load.calls.empty());
    expectAllReleased();
}

// Whichever call of a service fails, the load ends cleanly: a status from
// the table, the file closed and every buffer released.
TEST(LoadEntry, EveryFaultReleasesEverything)
{
    for (Service service : {Service::open, Service::read, Service::seek, Service::alloc}) {
        // There is no upper bound here because the number of calls is not known beforehand: k
        // grows until the load finishes without reaching the fault.
        for (int k = 1;; ++k) {
            // Each attempt needs a fresh kernel, or counts and the fault of the attempt before
            // would carry over.
            putFile(kThreeRows);
            memkernel::failCall(service, k);
            LoadHarness load(kPath, 16, 3);
            const int32_t status = load.run();
            // The load made fewer than k calls of this service, so each of them has had its turn
            // at failing.
            if (!memkernel::faultReached())
                break;
            EXPECT_NE(fltStatusName(status), nullptr)
                << "service " << static_cast<int>(service) << " call " << k;
            expectAllReleased();
            // Stops the test if the fault is reported as reached without end, which would
            // otherwise keep the loop running.
            ASSERT_LT(k, 1000);
        }
    }
}

} // namespace
