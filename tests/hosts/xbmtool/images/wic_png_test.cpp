// SPDX-License-Identifier: MIT
// The Windows PNG reader against the libpng reader: every PNG of png/ gives
// the rows, size or refusal its manifest line records (made on Linux by
// libpng_rows_test.cpp); the Windows writer's PNG is 1-bit grey and reads
// back to the rows written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "common/xbm_status.h"
#include "xbmhost/picture/image_limits.h"
#include "images/png_header.h"
#include "images/row_sink.h"
#include "png_manifest.h"
#include "scratch_folder.h"

namespace {

// The path is set by the build. The parameter list below is built from it when InitGoogleTest runs
// in main, after this string has been initialised.
const std::string kDir = XBMTOOL_PNG_FIXTURES;

// Opens the file, hands it to the reader and drains the source through readThrough. The Failure
// filled at opening is passed on, so a refusal at the start and one in the middle of the rows come
// back in the same kind of PngOutcome.
PngOutcome readWithWic(const std::string &path)
{
    Failure failure;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        // ASSERT macros need a void function, so the failure is recorded here and a default
        // outcome returned.
        ADD_FAILURE() << "cannot open " << path;
        return PngOutcome{};
    }
    std::unique_ptr<ImageSource> source = openPngSource(path, file, ToneRule{}, failure);
    return readThrough(std::move(source), failure, readWholeFile(path).size());
}

class WicPngReader : public ::testing::TestWithParam<PngOutcome> {};

// An accepted fixture is compared by its whole manifest line, a refused one by kind, status and
// form of words, since the two decoders word their refusals differently.
TEST_P(WicPngReader, GivesWhatLibpngGives)
{
    const PngOutcome &want = GetParam();
    PngOutcome got = readWithWic(kDir + "/" + want.name + ".png");
    // readThrough is given no fixture name, so it is filled in before the two lines are compared.
    got.name = want.name;
    if (want.kind != "refused") {
        EXPECT_EQ(manifestLine(got), manifestLine(want)) << got.failure.words;
        return;
    }
    // Where libpng refuses, the decoder may refuse sooner, at the start.
    RecordProperty("failure", got.failure.words);
    EXPECT_EQ(got.kind, "refused");
    EXPECT_EQ(got.failure.status, FLT_ERR_BAD_CONTENT);
    // rfind from position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(got.failure.words.rfind("not a readable PNG image: ", 0), 0u) << got.failure.words;
    EXPECT_EQ(got.failure.words.find('\n'), std::string::npos) << got.failure.words;
}

// The fixture's name becomes part of the test's name, so manifest names must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, WicPngReader, ::testing::ValuesIn(readManifest(kDir + "/manifest.txt")),
                         [](const ::testing::TestParamInfo<PngOutcome> &info) { return info.param.name; });

// The tests above come from the manifest itself, so a manifest cut short would mean fewer
// comparisons and still a passing run. The lower bound catches that.
TEST(WicPngReader, HasEveryFixture)
{
    EXPECT_GE(readManifest(kDir + "/manifest.txt").size(), 40u);
}

// The rows of width x height in a pattern with black at both ends of rows.
std::vector<std::vector<uint8_t>> patternRows(int width, int height)
{
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row(static_cast<size_t>(packedRowBytes(width)), 0);
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel is the top bit of its byte. For width 10, row 0 sets x = 0, 3, 6
            // and 9, giving 0x92 0x40; row 1 sets 1, 4, 7 and 9, giving 0x49 0x40. The last column
            // is set in each row, so a writer that drops it is noticed.
            if ((x + 2 * y) % 3 == 0 || x == width - 1)
                row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80u >> (x % 8));
        }
        rows.push_back(row);
    }
    return rows;
}

// Two lower-case digits a byte with nothing between rows, the form of PngOutcome::rows. Padding
// bits are included, so they must be zero on both sides. As row breaks don't show, width and
// height are compared separately.
std::string hexOf(const std::vector<std::vector<uint8_t>> &rows)
{
    std::string hex;
    for (const auto &row : rows) {
        for (uint8_t byte : row) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", byte);
            hex += pair;
        }
    }
    return hex;
}

class WicPngWriter : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(WicPngWriter, WritesOneBitGreyThatReadsBack)
{
    const auto [width, height] = GetParam();
    const auto rows = patternRows(width, height);
    ScratchFolder dir;
    const std::string path = dir.file("out.png");
    FILE *stream = std::fopen(path.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    Failure failure;
    bool done = false;
    {
        std::unique_ptr<RowSink> sink = makePngSink(stream, "out.png");
        done = sink->begin(width, height, failure);
        // Stops at the first failing row, and finish runs after a full set of rows alone, so
        // failure keeps the words of the first problem.
        for (size_t y = 0; done && y < rows.size(); ++y)
            done = sink->writeRow(rows[y].data(), failure);
        done = done && sink->finish(failure);
    }
    // The inner block has ended the sink by now, so the stream outlives it. The check of done
    // waits until after the close, so a failed write doesn't leave the file open.
    std::fclose(stream);
    ASSERT_TRUE(done) << failure.words;

    const std::string bytes = readWholeFile(path);
    // The header is read from the raw bytes because rows read back through the decoder would not
    // show the depth and colour type stored in the file. Colour type 0 is greyscale.
    PngHeader header;
    std::string problem;
    ASSERT_TRUE(readPngHeader(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), header, problem))
        << problem;
    EXPECT_EQ(header.bitDepth, 1);
    EXPECT_EQ(header.colourType, 0);
    EXPECT_FALSE(header.interlaced);

    const PngOutcome back = readWithWic(path);
    EXPECT_EQ(back.kind, "rows") << back.failure.words;
    EXPECT_EQ(back.width, width);
    EXPECT_EQ(back.height, height);
    EXPECT_EQ(back.rows, hexOf(rows));
}

// Widths on and around byte edges: 8 fills one byte, 9 puts a single pixel in the second, 19
// leaves five padding bits, 64 has none. The last two sizes are one wide and one tall image.
INSTANTIATE_TEST_SUITE_P(Sizes, WicPngWriter,
                         ::testing::Values(std::pair{1, 1}, std::pair{8, 2}, std::pair{9, 3},
                                           std::pair{10, 3}, std::pair{19, 7}, std::pair{64, 5},
                                           std::pair{1000, 3}, std::pair{3, 1000}));

TEST(WicPngWriter, MakesTheRowsOfTheLinuxWritersFile)
{
    // WrittenByTheTool.png is the Linux writer's 19 x 7 of the same pattern
    // but for the last column; the manifest has its rows.
    for (const PngOutcome &o : readManifest(kDir + "/manifest.txt")) {
        if (o.name != "WrittenByTheTool")
            continue;
        const PngOutcome got = readWithWic(kDir + "/WrittenByTheTool.png");
        EXPECT_EQ(got.rows, o.rows);
        return;
    }
    // Reached when the loop found no such entry; without it the test would pass having compared
    // nothing.
    ADD_FAILURE() << "no WrittenByTheTool in the manifest";
}

// The 19 x 7 of the pattern as the Windows writer makes it, for the fixtures.
int writePatternPng(const char *path)
{
    FILE *stream = std::fopen(path, "wb");
    if (stream == nullptr)
        return 1;
    Failure failure;
    bool done = false;
    {
        std::unique_ptr<RowSink> sink = makePngSink(stream, path);
        done = sink->begin(19, 7, failure);
        // The rows come from fixturePatternRow, not patternRows. The pointer is used within this
        // one statement, so even a temporary row lasts until writeRow returns.
        for (int y = 0; done && y < 7; ++y)
            done = sink->writeRow(fixturePatternRow(19, y).data(), failure);
        done = done && sink->finish(failure);
    }
    std::fclose(stream);
    if (!done)
        std::fprintf(stderr, "%s\n", failure.words.c_str());
    return done ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // With exactly "--write-png PATH" the program writes the fixture image and exits with 0 or 1,
    // before gtest sees the arguments. Other command lines run the tests.
    if (argc == 3 && std::strcmp(argv[1], "--write-png") == 0)
        return writePatternPng(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
