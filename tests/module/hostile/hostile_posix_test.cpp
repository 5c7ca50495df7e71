// SPDX-License-Identifier: MIT
// Hostile files too large to keep in memory, through the host kernel: 100 MB
// of commas, and a sparse file larger than 2 GiB whose positions past
// 2147483647 must fail cleanly rather than wrap.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/xbm_status.h"
#include "entry/flt_entry.h"
#include "host_calls.h"
#include "read/xbm_read.h"
#include "scratch_folder.h"
#include "system_file_calls.h"

namespace {

constexpr int64_t kLimit = 2147483647;
constexpr int64_t kSparseSize = 3LL << 30; // 3 GiB

// An empty file in a scratch folder of its own.
class TempFile {
  public:
    TempFile() : path_(folder_.file("hostile"))
    {
        if (!std::ofstream(path_, std::ios::binary))
            path_.clear();
    }
    const std::string &path() const
    {
        return path_;
    }

  private:
    ScratchFolder folder_;
    std::string path_;
};

// Writes text, then count copies of piece, then tail, through hostWrite.
void writeThroughKernel(const std::string &path, const std::string &text, const std::string &piece,
                        size_t count, const std::string &tail)
{
    const int32_t handle = hostOpen(path.c_str(), HOST_OPEN_WRITE_FLAGS, HOST_OPEN_WRITE_MODE);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(hostWrite(handle, text.data(), static_cast<uint32_t>(text.size())),
              static_cast<int32_t>(text.size()));
    std::string block;
    const size_t perBlock = (1u << 20) / (piece.empty() ? 1 : piece.size());
    for (size_t i = 0; i < perBlock; ++i)
        block += piece;
    for (size_t done = 0; done < count; done += perBlock) {
        const size_t n = (count - done < perBlock ? count - done : perBlock) * piece.size();
        ASSERT_EQ(hostWrite(handle, block.data(), static_cast<uint32_t>(n)), static_cast<int32_t>(n));
    }
    ASSERT_EQ(hostWrite(handle, tail.data(), static_cast<uint32_t>(tail.size())),
              static_cast<int32_t>(tail.size()));
    hostClose(handle);
}

uint8_t reversed(uint8_t value)
{
    uint8_t out = 0;
    for (int k = 0; k < 8; ++k)
        if (value & (1u << k))
            out = static_cast<uint8_t>(out | (0x80u >> k));
    return out;
}

const std::string kHeader = "#define h_width 8\n#define h_height 1\nstatic unsigned char h_bits[] = {";
constexpr size_t kCommas = 100u << 20;

TEST(HostilePosixFiles, HundredMegabytesOfCommas)
{
    TempFile file;
    writeThroughKernel(file.path(), "", ",", kCommas, "");
    EXPECT_EQ(hostcalls::describe(file.path()).status, FLT_ERR_BAD_CONTENT);
    EXPECT_EQ(hostcalls::load(file.path(), 8, 1).status, FLT_ERR_BAD_CONTENT);
}

TEST(HostilePosixFiles, HundredMegabytesOfCommasBeforeTheOnlyValue)
{
    TempFile file;
    writeThroughKernel(file.path(), kHeader, ",", kCommas, " 0x01 };\n");
    const hostcalls::InfoResult info = hostcalls::describe(file.path());
    ASSERT_EQ(info.status, FLT_SUCCESS);
    EXPECT_EQ(info.info.width, 8);
    EXPECT_EQ(info.info.height, 1);
    const hostcalls::LoadResult got = hostcalls::load(file.path(), 8, 1);
    ASSERT_EQ(got.status, FLT_SUCCESS);
    ASSERT_EQ(got.rows.size(), 1u);
    EXPECT_EQ(got.rows[0], hostcalls::Row{0x80});
    // Without that value the commas run out at end of file.
    EXPECT_EQ(hostcalls::load(file.path(), 8, 2).status, FLT_ERR_BAD_CONTENT);
}

// A header, a hole of zero bytes up to 3 GiB, and value text straddling
// offset 2147483647.
class SparseFile : public ::testing::Test {
  protected:
    static constexpr int64_t kTextAt = kLimit - 2000;

    void SetUp() override
    {
        ASSERT_FALSE(file_.path().empty());
        const std::string values = " 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a,";
        std::string text;
        while (text.size() < 2400)
            text += values;
        const std::string header = kHeader + "\n";
        ASSERT_TRUE(systemfiles::writeSparse(file_.path(), 0, header, static_cast<int64_t>(header.size())));
        ASSERT_TRUE(systemfiles::writeSparse(file_.path(), kTextAt, text, kSparseSize));
    }

    const std::string &path() const
    {
        return file_.path();
    }

  private:
    TempFile file_;
};

TEST_F(SparseFile, DescribesAndLoadsUpToTheHole)
{
    const hostcalls::InfoResult info = hostcalls::describe(path());
    ASSERT_EQ(info.status, FLT_SUCCESS);
    EXPECT_EQ(info.info.width, 8);
    EXPECT_EQ(info.info.height, 1);
    // The array's first value would be in the hole: a zero byte.
    EXPECT_EQ(hostcalls::load(path(), 8, 1).status, FLT_ERR_BAD_CONTENT);
}

TEST_F(SparseFile, InfoOnAHandleLeftPastTheLimit)
{
    const int32_t handle = hostOpen(path().c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    ASSERT_GE(handle, 0);
    // The POSIX kernel's handle is the descriptor: the host left it at 2.5 GiB.
    std::string whyNot;
    if (!systemfiles::moveHandleOffset(handle, 5LL << 29, whyNot)) {
        hostClose(handle);
        GTEST_SKIP() << whyNot;
    }
    EXPECT_LT(hostSeek(handle, 0, HOST_SEEK_CUR), 0);
    FileInfo info{};
    InfoRequest request{};
    request.fileHandle = handle;
    request.fileInfo = &info;
    EXPECT_EQ(fltInfo(&request), FLT_SUCCESS);
    EXPECT_EQ(info.width, 8);
    const int32_t after = hostSeek(handle, 0, HOST_SEEK_CUR);
    EXPECT_GE(after, 0);
    EXPECT_LE(after, 1024);
    hostClose(handle);
}

TEST_F(SparseFile, KernelPositionsNeverWrap)
{
    const int32_t handle = hostOpen(path().c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(hostSeek(handle, static_cast<int32_t>(kLimit), HOST_SEEK_SET), kLimit);
    EXPECT_LT(hostSeek(handle, 1, HOST_SEEK_CUR), 0);
    EXPECT_EQ(hostSeek(handle, 0, HOST_SEEK_CUR), kLimit); // a failed seek does not move
    EXPECT_LT(hostSeek(handle, -1, HOST_SEEK_SET), 0);
    EXPECT_EQ(hostSeek(handle, -10, HOST_SEEK_CUR), kLimit - 10);
    char bytes[16];
    EXPECT_EQ(hostRead(handle, bytes, sizeof bytes), 16); // ends past the limit
    EXPECT_LT(hostSeek(handle, 0, HOST_SEEK_CUR), 0);
    hostClose(handle);
}

TEST_F(SparseFile, LineReaderStopsAtTheLimit)
{
    const int32_t handle = hostOpen(path().c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(hostSeek(handle, static_cast<int32_t>(kLimit - 100), HOST_SEEK_SET), kLimit - 100);
    char line[XBM_LINE_BUFFER_SIZE];
    int32_t lineStart = 0;
    // The first chunk is cut at its last comma, which lies past the limit.
    EXPECT_EQ(xbmReadLine(handle, line, XBM_LINE_BUFFER_SIZE, &lineStart), FLT_ERR_SEEK);
    EXPECT_EQ(lineStart, kLimit - 100);
    hostClose(handle);
}

TEST_F(SparseFile, RowReaderStopsAtTheLimit)
{
    const int32_t handle = hostOpen(path().c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    ASSERT_GE(handle, 0);
    // Rows of one value each: they load until a line read would end past
    // 2147483647, and that read fails instead of wrapping.
    ASSERT_EQ(hostSeek(handle, static_cast<int32_t>(kTextAt), HOST_SEEK_SET), kTextAt);
    XbmHeader header{};
    header.width = 8;
    header.elementType = 1;
    uint8_t row[1];
    int32_t status = FLT_SUCCESS;
    int rows = 0;
    for (; rows < 1000; ++rows) {
        status = xbmReadRow(handle, &header, row, 1, 1);
        if (status != FLT_SUCCESS)
            break;
        EXPECT_EQ(row[0], reversed(static_cast<uint8_t>(rows % 10 + 1))) << "row " << rows;
        const int32_t at = hostSeek(handle, 0, HOST_SEEK_CUR);
        EXPECT_GT(at, kTextAt);
    }
    EXPECT_EQ(status, FLT_ERR_SEEK);
    EXPECT_GT(rows, 250); // (2000 - 255) / 6 values fit before the limit
    EXPECT_LT(rows, 334);
    hostClose(handle);
}

} // namespace
