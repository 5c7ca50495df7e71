// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/xbm_status.h"
#include "entry/flt_entry.h"
#include "kernel/memory/memory_kernel.h"
#include "save_host.h"
#include "xbm_text.h"

namespace {

using memkernel::Service;
using savehost::SaveHost;
using Log = std::vector<std::string>;

// The name in the header comes from the part after the last backslash, with the space and the dot
// turned into underscores: "my pic.xbm" gives my_pic_xbm.
constexpr const char *kExamplePath = "C:\\dir\\my pic.xbm";
// The text ends right after the brace and its space. Each row brings its own line feed in front,
// so tests that expect rows add "\n" after this header.
constexpr const char *kExampleHeader = "#define my_pic_xbm_width 10 \n#define my_pic_xbm_height 2 \n"
                                       "static unsigned char my_pic_xbm_bits[] = { ";

// Ten pixels take two bytes a row, and the low six bits of the second byte lie beyond the width.
SaveHost exampleHost()
{
    return SaveHost(10, 2, {{0xFF, 0xC0}, {0x00, 0x40}});
}

// Every save hands back all it acquired: the file closed, every buffer freed.
void expectReleased()
{
    EXPECT_EQ(memkernel::stats().openHandles, 0);
    EXPECT_EQ(memkernel::stats().liveAllocations, 0);
    EXPECT_EQ(memkernel::stats().badFrees, 0);
    EXPECT_EQ(memkernel::stats().badHandles, 0);
}

// Finish gets the addresses Prepare was given, holding what Prepare left
// there (null for anything it did not set), after the file is closed.
void expectFinishMatchesPrepare(const SaveHost &host, bool pointersSet)
{
    // These two are ASSERTs because the code below takes element 0 of both lists. A failure leaves
    // this helper only, and the calling test goes on.
    ASSERT_EQ(host.prepareCalls.size(), 1u);
    ASSERT_EQ(host.finishCalls.size(), 1u);
    const savehost::PrepareCall &prepare = host.prepareCalls[0];
    const savehost::FinishCall &finish = host.finishCalls[0];
    EXPECT_EQ(finish.source, &host.source);
    // From here to the colours the addresses are compared; the lines after that compare what was
    // stored at them when Finish was called.
    EXPECT_EQ(finish.prepared, prepare.prepared);
    EXPECT_EQ(finish.hostField16, prepare.hostField16);
    EXPECT_EQ(finish.rowBuffer, prepare.rowBuffer);
    EXPECT_EQ(finish.colours, prepare.colours);
    EXPECT_EQ(finish.preparedValue, pointersSet ? &host.prepared : nullptr);
    EXPECT_EQ(finish.rowBufferValue, pointersSet ? host.rowBuffer.data() : nullptr);
    EXPECT_EQ(finish.coloursValue, pointersSet ? host.colours.data() : nullptr);
    // The count is the one noted during the Finish call, so it shows that the file was closed
    // before Finish and not merely by the end of the save.
    EXPECT_EQ(finish.openHandles, 0);
    EXPECT_EQ(host.log.back(), "finish");
}

// Rows 0x11 * i, 0x80 | i: each row's text differs from every other's.
std::vector<std::vector<uint8_t>> distinctRows(int count)
{
    std::vector<std::vector<uint8_t>> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({static_cast<uint8_t>(0x11 * i), static_cast<uint8_t>(0x80 | i)});
    return rows;
}

TEST(Save, WritesTheTwoRowExampleInvertedBelowColour127)
{
    struct ColourCase {
        int colour; // byte 10 of the colour block; -1: no colour block
        bool inverted;
    };
    // The limit lies between 126, which still inverts, and 127, which does not. Without a colour
    // block the rows are written plain.
    const ColourCase cases[] = {{255, false}, {0, true},    {126, true}, {127, false},
                                {128, false}, {200, false}, {-1, false}};
    const std::string plain = " 0xff , 0x03 ,\n 0x00 , 0x02 }; \n";
    const std::string inverted = " 0x00 , 0xfc ,\n 0xff , 0xfd }; \n";
    for (const ColourCase &c : cases) {
        SCOPED_TRACE(c.colour);
        memkernel::reset();
        // An older, longer file of that name leaves nothing behind.
        memkernel::putFile(kExamplePath, std::string(3000, 'x'));
        SaveHost host = exampleHost();
        if (c.colour < 0)
            host.setColours = false;
        else
            host.colours[10] = static_cast<uint8_t>(c.colour);
        EXPECT_EQ(host.save(kExamplePath), FLT_SUCCESS);
        // The line feed is made a std::string because two plain character pointers cannot be
        // added.
        EXPECT_EQ(memkernel::fileContents(kExamplePath),
                  kExampleHeader + std::string("\n") + (c.inverted ? inverted : plain));
        EXPECT_EQ(host.log, (Log{"prepare", "row 0", "row 1", "finish"}));
        // One write for the header and one for each of the two rows, as all three fit in a single
        // piece.
        EXPECT_EQ(memkernel::calls(Service::write), 3);
        expectReleased();
    }
}

TEST(Save, PassesTheCallbacksTheirArguments)
{
    memkernel::reset();
    SaveHost host = exampleHost();
    SaveRequest request = host.request(kExamplePath);
    // The request is built here, not inside host.save, because the test needs the address of this
    // field in the very request that fltSave gets.
    uintptr_t *hostField16 = savehost::hostField16Address(&request);
    ASSERT_EQ(fltSave(&request), FLT_SUCCESS);

    ASSERT_EQ(host.prepareCalls.size(), 1u);
    const savehost::PrepareCall &prepare = host.prepareCalls[0];
    EXPECT_EQ(prepare.source, &host.source);
    ASSERT_NE(prepare.prepared, nullptr);
    // The prepared copy, the row buffer and the colours must all be null when Prepare is called,
    // so that whatever Prepare does not set reaches Finish as null.
    EXPECT_EQ(prepare.preparedOnEntry, nullptr);
    EXPECT_EQ(prepare.bitsPerPixel, 1);
    EXPECT_EQ(prepare.hostField16, hostField16);
    // Prepare gets this field by address and may change it. GetRow gets it by value, so the rows
    // below must see the changed value, not this one.
    EXPECT_EQ(prepare.hostField16OnEntry, savehost::kHostField16);
    ASSERT_NE(prepare.rowBuffer, nullptr);
    EXPECT_EQ(prepare.rowBufferOnEntry, nullptr);
    EXPECT_EQ(prepare.sixth, 1);
    EXPECT_EQ(prepare.hostField20, savehost::kHostField20);
    EXPECT_EQ(prepare.hostField24, savehost::kHostField24);
    ASSERT_NE(prepare.colours, nullptr);
    EXPECT_EQ(prepare.coloursOnEntry, nullptr);
    EXPECT_EQ(prepare.openCalls, 0) << "the file is created after the copy is prepared";

    ASSERT_EQ(host.getRowCalls.size(), 2u);
    for (size_t i = 0; i < host.getRowCalls.size(); ++i) {
        SCOPED_TRACE(i);
        const savehost::GetRowCall &row = host.getRowCalls[i];
        EXPECT_EQ(row.source, &host.source);
        EXPECT_EQ(row.prepared, &host.prepared);
        EXPECT_EQ(row.rowBuffer, host.rowBuffer.data());
        EXPECT_EQ(row.rowIndex, static_cast<int32_t>(i));
        EXPECT_EQ(row.fifth, 1);
        // The value Prepare left behind the address it was given.
        EXPECT_EQ(row.hostField16, savehost::kHostField16AfterPrepare);
        EXPECT_EQ(row.hostField20, savehost::kHostField20);
        EXPECT_EQ(row.hostField24, savehost::kHostField24);
        EXPECT_EQ(row.colours, host.colours.data());
        // The file is already open when the first row is fetched and stays open through the last
        // one.
        EXPECT_EQ(row.openHandles, 1);
    }

    ASSERT_EQ(host.finishCalls.size(), 1u);
    const savehost::FinishCall &finish = host.finishCalls[0];
    EXPECT_EQ(finish.source, &host.source);
    EXPECT_EQ(finish.prepared, prepare.prepared);
    EXPECT_EQ(finish.preparedValue, &host.prepared);
    // Finish gets the address inside the request again, not the value that GetRow was given.
    EXPECT_EQ(finish.hostField16, hostField16);
    EXPECT_EQ(finish.rowBuffer, prepare.rowBuffer);
    EXPECT_EQ(finish.rowBufferValue, host.rowBuffer.data());
    EXPECT_EQ(finish.colours, prepare.colours);
    EXPECT_EQ(finish.coloursValue, host.colours.data());
    EXPECT_EQ(finish.openHandles, 0) << "the file is closed before the copy is released";
    EXPECT_EQ(host.log.back(), "finish");
}

TEST(Save, FetchesRowsInTheOrderTheOrientationsGive)
{
    struct OrderCase {
        int32_t sourceOrientation;
        int32_t preparedOrientation;
        int32_t width;
        int32_t height;
        std::vector<int32_t> indices;
    };
    // The prepared orientation sets how many rows there are: 4, 5, 7 and 8 count by the width,
    // while 0, 1 and 6 count by the height. Any source orientation but 0 turns the order round.
    // With source 2, prepared 5 and 10 x 2 that makes ten rows, fetched from 9 down to 0.
    const OrderCase cases[] = {
        {0, 0, 10, 2, {0, 1}},
        {1, 0, 10, 2, {1, 0}},
        {3, 0, 10, 3, {2, 1, 0}},
        {-1, 0, 10, 2, {1, 0}},
        {0, 5, 10, 2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {2, 5, 10, 2, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
        {0, 4, 3, 2, {0, 1, 2}},
        {0, 7, 3, 2, {0, 1, 2}},
        {0, 8, 3, 2, {0, 1, 2}},
        {0, 6, 3, 2, {0, 1}},
        {0, 1, 3, 2, {0, 1}},
        {6, 6, 3, 1, {0}},
    };
    for (const OrderCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.sourceOrientation << ", prepared "
                                        << c.preparedOrientation << ", " << c.width << " x " << c.height);
        memkernel::reset();
        // Ten rows are enough for the longest case, the width of 10 taken as the row count.
        SaveHost host(c.width, c.height, distinctRows(10));
        host.source.orientation = c.sourceOrientation;
        host.prepared.orientation = c.preparedOrientation;
        EXPECT_EQ(host.save("a.b c"), FLT_SUCCESS);
        EXPECT_EQ(host.rowIndices(), c.indices);

        // The header keeps the prepared width and height; the closing text
        // follows the row fetched last.
        const size_t rowBytes = static_cast<size_t>((c.width + 7) / 8);
        std::string expected = xbmtext::header("a_b_c", c.width, c.height);
        // The closing text goes by the order of fetching, not by the index: for indices {1, 0} it
        // follows row 0.
        for (size_t n = 0; n < c.indices.size(); ++n)
            expected += xbmtext::row(host.rows[static_cast<size_t>(c.indices[n])], rowBytes, false,
                                     n + 1 == c.indices.size());
        EXPECT_EQ(memkernel::fileContents("a.b c"), expected);
        expectReleased();
    }
}

// With no rows to write, the file holds the header alone: it ends with the
// opening brace and a space, and nothing closes the array.
TEST(Save, WritesTheHeaderAloneForARowCountOfZeroOrLess)
{
    struct EmptyCase {
        int32_t width;
        int32_t height;
        int32_t orientation;
    };
    // Orientations 4, 5 and 8 take the width as the row count, so {0, 5, 5} has no rows despite
    // its height of 5. The header still gives width and height as they are, negative numbers
    // included.
    const EmptyCase cases[] = {{10, 0, 0}, {10, -3, 0}, {0, 5, 5}, {-2, 4, 4}, {INT32_MIN, 1, 8}};
    for (const EmptyCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", orientation " << c.orientation);
        memkernel::reset();
        SaveHost host(c.width, c.height, {});
        host.prepared.orientation = c.orientation;
        EXPECT_EQ(host.save("empty.xbm"), FLT_SUCCESS);
        EXPECT_EQ(memkernel::fileContents("empty.xbm"), xbmtext::header("empty_xbm", c.width, c.height));
        // Having no rows is a success, and Prepare and Finish run as in any other save.
        EXPECT_EQ(host.log, (Log{"prepare", "finish"}));
        expectReleased();
    }
}

// The height gives two rows, and both are fetched although they hold no bytes. Row 0 leaves a bare
// line feed; row 1 is the last, and the closing text takes the place of its line feed.
TEST(Save, WritesRowsOfWidthZeroAsEmptyLines)
{
    memkernel::reset();
    SaveHost host(0, 2, {{}, {}});
    EXPECT_EQ(host.save("zero"), FLT_SUCCESS);
    EXPECT_EQ(memkernel::fileContents("zero"), xbmtext::header("zero", 0, 2) + "\n}; \n");
    EXPECT_EQ(host.log, (Log{"prepare", "row 0", "row 1", "finish"}));
}

// The refusal comes before Prepare, so there is nothing for Finish to release and it must not run
// either. No file is created and no buffer asked for.
TEST(Save, RefusesOtherBitsPerPixelWithoutCallingTheHost)
{
    for (int32_t bits : {0, 2, 8, 24, 32, -1}) {
        SCOPED_TRACE(bits);
        memkernel::reset();
        SaveHost host = exampleHost();
        EXPECT_EQ(host.save(kExamplePath, bits), FLT_ERR_BITS_PER_PIXEL);
        EXPECT_TRUE(host.log.empty());
        EXPECT_EQ(memkernel::calls(Service::open), 0);
        EXPECT_EQ(memkernel::calls(Service::alloc), 0);
        EXPECT_FALSE(memkernel::hasFile(kExamplePath));
    }
}

// As with a wrong number of bits per pixel, neither Prepare nor Finish may run.
TEST(Save, RefusesANullPathWithoutCallingTheHost)
{
    memkernel::reset();
    SaveHost host = exampleHost();
    SaveRequest request = host.request(nullptr);
    EXPECT_EQ(fltSave(&request), FLT_ERR_NO_FILE_NAME);
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(memkernel::calls(Service::open), 0);
}

// Finish releases whatever Prepare made, even when Prepare failed half way.
TEST(Save, FinishesAfterAFailedPrepare)
{
    struct PrepareCase {
        int32_t status;
        bool setsPointers;
    };
    // Failure is not a matter of sign: 0 and 2 end the save just as -1000 does. The host's status
    // comes back unchanged, even when it equals one of the FLT_ERR values.
    const PrepareCase cases[] = {{-1000, false}, {-1000, true}, {0, true}, {FLT_ERR_OPEN, false}, {2, true}};
    for (const PrepareCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << (c.setsPointers ? ", pointers set" : ""));
        memkernel::reset();
        SaveHost host = exampleHost();
        host.prepareStatus = c.status;
        // One assignment sets all three flags, which is what expectFinishMatchesPrepare relies on
        // when it takes a single pointersSet.
        host.setPrepared = host.setRowBuffer = host.setColours = c.setsPointers;
        EXPECT_EQ(host.save(kExamplePath), c.status);
        EXPECT_EQ(host.log, (Log{"prepare", "finish"}));
        // A failed Prepare must not leave a new or emptied file behind, so the file is not even
        // opened.
        EXPECT_EQ(memkernel::calls(Service::open), 0);
        expectFinishMatchesPrepare(host, c.setsPointers);
        expectReleased();
    }
}

// A failed fetch ends the save with its status; the file keeps the rows
// written before it, without the closing text.
TEST(Save, FinishesAfterAFailedGetRow)
{
    struct RowCase {
        int32_t sourceOrientation;
        // This is the index of the row, not the number of the call: in reversed order index 0 is
        // the third fetch.
        int32_t failIndex;
        int32_t status;
        Log log;
        // Indices of the rows that reach the file, in the order they are written. The failing row
        // is in the log but not here.
        std::vector<size_t> written;
    };
    // In the reversed case the rows come as 2, 1, 0. Row 0 fails, so the file holds rows 2 and 1
    // and ends with a comma.
    const RowCase cases[] = {
        {0, 0, -1000, {"prepare", "row 0", "finish"}, {}},
        {0, 1, -1000, {"prepare", "row 0", "row 1", "finish"}, {0}},
        {0, 2, 0, {"prepare", "row 0", "row 1", "row 2", "finish"}, {0, 1}},
        {1, 0, FLT_ERR_READ, {"prepare", "row 2", "row 1", "row 0", "finish"}, {2, 1}},
    };
    for (const RowCase &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "orientation " << c.sourceOrientation << ", failing row " << c.failIndex);
        memkernel::reset();
        SaveHost host(10, 3, distinctRows(3));
        host.source.orientation = c.sourceOrientation;
        host.failRowIndex = c.failIndex;
        host.failRowStatus = c.status;
        EXPECT_EQ(host.save("rows.xbm"), c.status);
        EXPECT_EQ(host.log, c.log);
        std::string expected = xbmtext::header("rows_xbm", 10, 3);
        for (size_t index : c.written)
            expected += xbmtext::row(host.rows[index], 2, false, false);
        EXPECT_EQ(memkernel::fileContents("rows.xbm"), expected);
        // Prepare succeeded in these cases, so Finish must find all three pointers set.
        expectFinishMatchesPrepare(host, true);
        expectReleased();
    }
}

TEST(Save, ReportsKernelFailuresAndStillFinishes)
{
    struct KernelCase {
        const char *label;
        Service service;
        int k;
        int32_t status;
        Log log;
    };
    // The numbers follow the order of a save. Allocation 1 is the header's text and 2 and 3 are
    // one buffer for each row; write 1 is the header and 2 and 3 are the rows. A row whose buffer
    // or write fails still shows in the log, because it is fetched first.
    const KernelCase cases[] = {
        {"file cannot be created", Service::open, 1, FLT_ERR_OPEN, {"prepare", "finish"}},
        {"no header text buffer", Service::alloc, 1, FLT_ERR_TEXT_MEMORY, {"prepare", "finish"}},
        {"header seek fails", Service::seek, 1, FLT_ERR_SEEK, {"prepare", "finish"}},
        {"header write short", Service::write, 1, FLT_ERR_WRITE, {"prepare", "finish"}},
        {"no buffer for row 0", Service::alloc, 2, FLT_ERR_TEXT_MEMORY, {"prepare", "row 0", "finish"}},
        {"no buffer for row 1",
         Service::alloc,
         3,
         FLT_ERR_TEXT_MEMORY,
         {"prepare", "row 0", "row 1", "finish"}},
        {"row 0 write short", Service::write, 2, FLT_ERR_WRITE, {"prepare", "row 0", "finish"}},
        {"last row write short", Service::write, 3, FLT_ERR_WRITE, {"prepare", "row 0", "row 1", "finish"}},
    };
    for (const KernelCase &c : cases) {
        SCOPED_TRACE(c.label);
        memkernel::reset();
        memkernel::failCall(c.service, c.k);
        SaveHost host = exampleHost();
        EXPECT_EQ(host.save(kExamplePath), c.status);
        // Shows that the save did come to the call that was set to fail; a changed number of
        // allocations or writes would otherwise go unnoticed.
        EXPECT_TRUE(memkernel::faultReached());
        EXPECT_EQ(host.log, c.log);
        expectFinishMatchesPrepare(host, true);
        expectReleased();
    }
}

// A host that reports success but hands over no copy, or no row buffer for
// rows it has, gets FLT_ERR_BAD_BUFFER, and its Finish still runs.
TEST(Save, RefusesAPreparedCopyWithoutItsPointers)
{
    memkernel::reset();
    SaveHost noCopy = exampleHost();
    // Only the copy is missing here, so Finish must see null for it and still get the row buffer
    // that Prepare did set.
    noCopy.setPrepared = false;
    EXPECT_EQ(noCopy.save(kExamplePath), FLT_ERR_BAD_BUFFER);
    EXPECT_EQ(noCopy.log, (Log{"prepare", "finish"}));
    EXPECT_EQ(noCopy.finishCalls.at(0).preparedValue, nullptr);
    EXPECT_EQ(noCopy.finishCalls.at(0).rowBufferValue, noCopy.rowBuffer.data());
    // The missing copy is noticed before the file is opened.
    EXPECT_EQ(memkernel::calls(Service::open), 0);
    expectReleased();

    memkernel::reset();
    SaveHost noRowBuffer = exampleHost();
    noRowBuffer.setRowBuffer = false;
    EXPECT_EQ(noRowBuffer.save(kExamplePath), FLT_ERR_BAD_BUFFER);
    EXPECT_EQ(noRowBuffer.log, (Log{"prepare", "finish"}));
    // The missing row buffer is noticed later than the missing copy: the file exists by then and
    // keeps its header, but no row has been fetched.
    EXPECT_EQ(memkernel::fileContents(kExamplePath), kExampleHeader);
    expectReleased();

    memkernel::reset();
    // With a height of 0 nothing is fetched, so a missing row buffer is no error.
    SaveHost noRows(10, 0, {});
    noRows.setRowBuffer = false;
    EXPECT_EQ(noRows.save(kExamplePath), FLT_SUCCESS);
    EXPECT_EQ(memkernel::fileContents(kExamplePath), xbmtext::header("my_pic_xbm", 10, 0));
    expectReleased();
}

// fltSave cuts the name to 221 characters, one below the header writer's
// limit, so that the array line stays short enough to read back.
TEST(Save, CutsLongNamesTo221Characters)
{
    // 220 and 221 must come through whole and 222 must lose one character. The longer ones, 255
    // and 256 among them, must all end at the same 221.
    for (size_t length : {220u, 221u, 222u, 255u, 256u, 300u, 1000u}) {
        SCOPED_TRACE(length);
        memkernel::reset();
        std::string component;
        // Letters alone, so that none is turned into an underscore. As they run through the
        // alphabet, the comparison also shows that the start of the name is kept, not its end.
        for (size_t i = 0; i < length; ++i)
            component += static_cast<char>('A' + i % 26);
        const std::string path = "/tmp/" + component;
        SaveHost host(3, 0, {});
        EXPECT_EQ(host.save(path.c_str()), FLT_SUCCESS);
        // Only the name in the header is cut: the file is looked up under its full path. The five
        // characters of "/tmp/" do not count towards the 221.
        EXPECT_EQ(memkernel::fileContents(path), xbmtext::header(component.substr(0, 221), 3, 0));
    }
}

} // namespace
