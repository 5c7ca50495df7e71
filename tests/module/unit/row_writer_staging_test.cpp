// SPDX-License-Identifier: MIT
// The row writer stages values by table or, sixteen at a time, with SSSE3:
// both must hand the kernel the same pieces holding the same bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/xbm_status.h"
#include "host/host_kernel.h"
#include "kernel/memory/memory_kernel.h"
#include "write/row_staging.h"
#include "xbm_text.h"

namespace {

constexpr const char *kPath = "out.xbm";

// What one row cost and left: the count of each hostWrite and the file.
struct Written {
    int32_t status = 0;
    std::vector<uint32_t> writeCounts;
    std::string text;
};

Written writeRow(int32_t width, bool invert, bool last, const std::vector<uint8_t> &row, XbmStaging staging)
{
    memkernel::reset();
    const int32_t handle = hostOpen(kPath, HOST_OPEN_WRITE_FLAGS, HOST_OPEN_WRITE_MODE);
    XbmHeader header{};
    header.width = width;
    header.invert = invert ? 1 : 0;
    Written written;
    written.status = xbmWriteRowStaged(handle, &header, row.data(), static_cast<int32_t>(row.size()),
                                       last ? 1 : 0, staging);
    hostClose(handle);
    written.writeCounts = memkernel::stats().writeCounts;
    written.text = memkernel::fileContents(kPath);
    EXPECT_EQ(memkernel::stats().liveAllocations, 0);
    return written;
}

// Every width of 1 to 2000 pixels, then every row of 251 to 2000 bytes, so
// that the sixteen-value groups start at every offset of a 1024-byte piece
// and rows end in every place around a piece's end.
std::vector<int32_t> widths()
{
    std::vector<int32_t> all;
    for (int32_t width = 1; width <= 2000; ++width)
        all.push_back(width);
    for (int32_t bytes = 251; bytes <= 2000; ++bytes)
        all.push_back(bytes * 8);
    return all;
}

TEST(RowWriterStaging, Ssse3AndTableWriteTheSamePiecesAndBytes)
{
    if (xbmQuickestStaging() != XbmStaging::ssse3)
        GTEST_SKIP() << "this processor (or build) has no SSSE3 staging";
    std::mt19937 random(20261223);
    for (int32_t width : widths()) {
        // Some rows longer than the width needs: only the width's bytes count.
        const size_t bytes = static_cast<size_t>(width + 7) / 8 + (width % 5 == 0 ? 3 : 0);
        std::vector<uint8_t> row(bytes);
        for (uint8_t &b : row)
            b = static_cast<uint8_t>(random());
        for (bool invert : {false, true}) {
            for (bool last : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "width " << width << ", invert " << invert << ", last " << last);
                const Written table = writeRow(width, invert, last, row, XbmStaging::table);
                const Written ssse3 = writeRow(width, invert, last, row, XbmStaging::ssse3);
                ASSERT_EQ(table.status, FLT_SUCCESS);
                ASSERT_EQ(ssse3.status, FLT_SUCCESS);
                ASSERT_EQ(ssse3.writeCounts, table.writeCounts);
                ASSERT_EQ(ssse3.text, table.text);
                ASSERT_EQ(table.text, xbmtext::row(row, static_cast<size_t>(width + 7) / 8, invert, last));
            }
        }
    }
}

// Every byte value in every place of a sixteen-value group, both ways.
TEST(RowWriterStaging, Ssse3StagesEveryByteInEveryPlaceOfAGroup)
{
    if (xbmQuickestStaging() != XbmStaging::ssse3)
        GTEST_SKIP() << "this processor (or build) has no SSSE3 staging";
    for (uint32_t shift = 0; shift < 16; ++shift) {
        std::vector<uint8_t> row(256 + 16);
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<uint8_t>(i * 7 + shift);
        for (uint8_t mask : {0x00, 0xFF}) {
            std::string table(row.size() * XBM_VALUE_TEXT_LENGTH, '?');
            std::string ssse3 = table;
            const uint32_t count = static_cast<uint32_t>(row.size());
            ASSERT_EQ(xbmStageValuesSsse3(ssse3.data(), row.data(), count, mask), count);
            for (size_t i = 0; i < row.size(); ++i)
                table.replace(i * XBM_VALUE_TEXT_LENGTH, XBM_VALUE_TEXT_LENGTH,
                              xbmtext::value(row[i], mask != 0));
            ASSERT_EQ(ssse3, table) << "shift " << shift << ", mask " << int(mask);
        }
    }
}

TEST(RowWriterStaging, Ssse3StagesOnlyWholeGroupsAndWritesNothingPastThem)
{
    if (xbmQuickestStaging() != XbmStaging::ssse3)
        GTEST_SKIP() << "this processor (or build) has no SSSE3 staging";
    const std::vector<uint8_t> row(47, 0x5A);
    for (uint32_t count = 0; count <= row.size(); ++count) {
        std::string out(row.size() * XBM_VALUE_TEXT_LENGTH, '?');
        const uint32_t staged = xbmStageValuesSsse3(out.data(), row.data(), count, 0);
        EXPECT_EQ(staged, count / 16 * 16) << count;
        const size_t end = staged * XBM_VALUE_TEXT_LENGTH;
        EXPECT_EQ(out.find('?'), end == out.size() ? std::string::npos : end) << count;
        EXPECT_EQ(out.find_first_not_of('?', end), std::string::npos) << count;
    }
}

} // namespace
