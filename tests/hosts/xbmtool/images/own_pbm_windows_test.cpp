// SPDX-License-Identifier: MIT
// The own PBM on Windows, through files opened in binary mode as the tool
// opens them: the bytes written are the P4 bytes and nothing more (no CR
// before a LF), and read back to the rows written, plain and raw.
#include <gtest/gtest.h>

#include <cstdio>

#include "xbmhost/picture/image_limits.h"
#include "images/image_source.h"
#include "images/row_sink.h"
#include "png_manifest.h"
#include "scratch_folder.h"

namespace {

using namespace std::string_literals;

// 10 x 3: 1000000001, 1111111111, 0000000000.
const std::string kRows = "\x80\x40\xff\xc0\x00\x00"s;

// Gives the packed rows joined end to end, or a short word in their place, so that a test can
// compare one string whether the reading went well or not; the reason for a refusal is left in
// failure.
std::string readRowsOf(const std::string &path, Failure &failure)
{
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return "cannot open";
    std::unique_ptr<ImageSource> source = openPbmSource(path, file, failure);
    if (source == nullptr || !source->start(failure))
        return "refused";
    std::string rows;
    std::vector<uint8_t> row(static_cast<size_t>(packedRowBytes(source->width())));
    for (int64_t y = 0; y < source->height(); ++y) {
        if (!source->readRow(row.data(), failure))
            return "refused";
        rows.append(row.begin(), row.end());
    }
    return rows;
}

void writeBytes(const std::string &path, const std::string &bytes)
{
    // In text mode Windows would write each LF as CR LF, and the tests could not choose their own
    // line ends. The ASSERT below leaves only this helper, not the test that called it.
    FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::fclose(file);
}

TEST(OwnPbmOnWindows, WritesTheP4BytesAndReadsThemBack)
{
    ScratchFolder dir;
    const std::string path = dir.file("out.pbm");
    FILE *stream = std::fopen(path.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    Failure failure;
    bool done = false;
    {
        // The inner block destroys the sink while the stream is still open; the stream is closed
        // only after it.
        std::unique_ptr<RowSink> sink = makePbmSink(stream, "out.pbm");
        done = sink->begin(10, 3, failure);
        // The loop stops at the first failure, so failure still tells of that one. Rows are 2
        // bytes each, at offsets 0, 2 and 4 of kRows.
        for (size_t y = 0; done && y < 3; ++y)
            done = sink->writeRow(reinterpret_cast<const uint8_t *>(kRows.data()) + 2 * y, failure);
        done = done && sink->finish(failure);
    }
    std::fclose(stream);
    ASSERT_TRUE(done) << failure.words;
    EXPECT_EQ(readWholeFile(path), "P4\n10 3\n"s + kRows);
    EXPECT_EQ(readRowsOf(path, failure), kRows) << failure.words;
}

TEST(OwnPbmOnWindows, ReadsPlainTextWithCrLf)
{
    ScratchFolder dir;
    const std::string path = dir.file("in.pbm");
    writeBytes(path, "P1\r\n# CR LF lines\r\n10 3\r\n1 0 0 0 0 0 0 0 0 1\r\n1111111111\r\n0000000000\r\n");
    Failure failure;
    EXPECT_EQ(readRowsOf(path, failure), kRows) << failure.words;
}

TEST(OwnPbmOnWindows, RefusesATruncatedFileInOneLine)
{
    ScratchFolder dir;
    const std::string path = dir.file("in.pbm");
    // Row 1 takes 80 40, which leaves ff alone for row 2: 1 byte of its 2.
    writeBytes(path, "P4\n10 3\n\x80\x40\xff"s);
    Failure failure;
    EXPECT_EQ(readRowsOf(path, failure), "refused");
    EXPECT_EQ(failure.file, path);
    EXPECT_EQ(failure.words, "not a readable PBM image: the file ends in row 2 of 3, after 1 of its 2 bytes");
}

} // namespace
