// SPDX-License-Identifier: MIT
// The tool's own PBM reader and writer, which Windows builds use, against
// libnetpbm's, which Linux builds use: for every input the same header, the
// same rows and the same refusals; for every image the same bytes written.
#include <gtest/gtest.h>
#include <netpbm/pbm.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/xbm_status.h"
#include "xbmhost/picture/image_limits.h"
#include "images/image_source.h"
#include "images/own_pbm.h"
#include "images/row_sink.h"
#include "netpbm_readings.h"

namespace {

using namespace std::string_literals;

// Puts each input through two PBM sources and each image size through the writers, and expects
// equal results. The reading half is a table of file contents, each with the stage at which
// libnetpbm should stop. The writing half draws a computed bit pattern into memory streams and
// compares the bytes, then reads them back with the reader from the first half. A last test covers
// a stream that refuses writes. This name is passed to the readers as the file's name, and
// failures are expected to carry it.
const std::string kName = "in.pbm";

// This overload hides the three-argument readWith from ordinary lookup inside the namespace. The
// call below still finds it by argument-dependent lookup, because OpenReader's type mentions
// ImageSource, a global type.
Reading readWith(OpenReader open, const std::string &content)
{
    return readWith(open, kName, content);
}

struct PbmCase {
    // Also becomes the test's name through the generator at the end of the table, so it must be
    // unique and made of letters and digits.
    const char *label;
    std::string content;
    // The stage libnetpbm is expected to reach; the own reader is compared with libnetpbm's
    // reading, not with this.
    Outcome outcome;
};

// GoogleTest finds this by argument-dependent lookup and prints the label in its messages instead
// of the raw bytes of content.
void PrintTo(const PbmCase &c, std::ostream *os)
{
    *os << c.label;
}

class OwnPbmReader : public ::testing::TestWithParam<PbmCase> {};

TEST_P(OwnPbmReader, ReadsAsLibnetpbmDoes)
{
    const PbmCase &c = GetParam();
    const Reading netpbm = readWith(openPbmSource, c.content);
    const Reading own = readWith(openOwnPbmSource, c.content);

    // Checked before the comparison because two readers that both stop early would agree without
    // exercising what the case is about. ASSERT ends the test here, so the comparison runs just on
    // cases that still reach their stage.
    ASSERT_EQ(static_cast<int>(outcomeOf(netpbm)), static_cast<int>(c.outcome))
        << "libnetpbm: " << netpbm.failure.words << "; the case no longer shows what it was made for";
    expectSameReading(own, netpbm, kName);
}

// 10 x 3 rows: 1000000001, 1111111111, 0000000000.
const std::string kTenByThreeRaster = "\x80\x40\xff\xc0\x00\x00"s;

// The s suffix keeps NUL bytes in the contents: a plain literal would be cut at the first one.
// PlainNulByte adds its last "0" separately, since \0 followed by 0 would be read as one octal
// escape. Raw rows are padded to whole bytes: 10 pixels take 2 bytes, so 10 x 3 needs 6. With 80
// 40 ff the file ends halfway through the second row, and with 5 bytes halfway through the third.
// In 80 40, the low six bits of 40 are padding.
INSTANTIATE_TEST_SUITE_P(
    Inputs, OwnPbmReader,
    ::testing::Values(
        // Plain rows: blanks anywhere between pixels, or none.
        PbmCase{"Plain", "P1\n10 3\n1 0 0 0 0 0 0 0 0 1\n1111111111\n0000000000\n", Outcome::Reads},
        PbmCase{"PlainWithoutFinalNewline", "P1\n3 2\n1 0 1\n0 1 0", Outcome::Reads},
        PbmCase{"PlainTabsAndCarriageReturns", "P1\t3\r2\r\n1\t0\t1\r\n0\r1\r0", Outcome::Reads},
        PbmCase{"PlainOnOneLine", "P1 3 2 101010", Outcome::Reads},
        PbmCase{"PlainWidthRightAfterMagic", "P13 1\n101", Outcome::Reads},
        PbmCase{"PlainCommentsEverywhere", "P1\n# a picture\n3# its width\n2\n1 0# half a row\n1\n0 1 0\n",
                Outcome::Reads},
        PbmCase{"PlainCommentEndedByCarriageReturn", "P1\n#comment\r3 1\n1 1 1", Outcome::Reads},
        PbmCase{"PlainCommentRightAfterHeight", "P1\n3 1#c\n101", Outcome::Reads},
        PbmCase{"PlainWidthNotAMultipleOf8", "P1\n13 2\n1111111111111\n1010101010101\n", Outcome::Reads},
        PbmCase{"PlainMaxvalReadAsAPixel", "P1\n2 1\n1\n0\n", Outcome::Reads},
        PbmCase{"PlainTrailingText", "P1\n2 1\n10 this is not read", Outcome::Reads},
        PbmCase{"PlainSecondImageNotRead", "P1\n2 1\n10\nP1\n2 1\n01\n", Outcome::Reads},
        PbmCase{"PlainNumbersEndedByAnyByte", "P1\n2,1;10", Outcome::Reads},

        // Raw rows: the raster starts right after the byte that ends the height.
        PbmCase{"Raw", "P4\n10 3\n"s + kTenByThreeRaster, Outcome::Reads},
        PbmCase{"RawPaddingBitsSet", "P4\n10 3\n\x80\x7f\xff\xff\x00\x3f"s, Outcome::Reads},
        PbmCase{"RawOnePixel", "P4\n1 1\n\xff"s, Outcome::Reads},
        PbmCase{"RawWidth7", "P4\n7 2\n\xfe\x03"s, Outcome::Reads},
        PbmCase{"RawWidth8", "P4\n8 2\n\xa5\x5a"s, Outcome::Reads},
        PbmCase{"RawWidth9", "P4\n9 2\n\xff\xff\x00\x80"s, Outcome::Reads},
        PbmCase{"RawWidth17", "P4\n17 2\n\x12\x34\xd6\x78\x9a\xbc"s, Outcome::Reads},
        PbmCase{"RawCommentInHeader", "P4\n# made by hand\n10 3\n"s + kTenByThreeRaster, Outcome::Reads},
        PbmCase{"RawCommentRightAfterHeight", "P4\n10 3# a comment\n"s + kTenByThreeRaster, Outcome::Reads},
        PbmCase{"RawCommentWithHighBytes", "P4\n# \xff\xfe\x80\n8 1\n\xaa"s, Outcome::Reads},
        PbmCase{"RawSpacesOnly", "P4 8 1 \xaa"s, Outcome::Reads},
        PbmCase{"RawCarriageReturns", "P4\r8\r1\r\xaa"s, Outcome::Reads},
        PbmCase{"RawCrLf", "P4\r\n8 1\r\n\xaa"s, Outcome::Reads},
        PbmCase{"RawHeightEndedByALetter", "P4\n8 1x\xaa"s, Outcome::Reads},
        PbmCase{"RawRasterStartsWithNewline", "P4\n8 1\n\n"s, Outcome::Reads},
        PbmCase{"RawRasterStartsWithHash", "P4\n8 1\n#"s, Outcome::Reads},
        PbmCase{"RawRasterStartsWithDigit", "P4\n8 1\n7"s, Outcome::Reads},
        PbmCase{"RawMaxvalReadAsRaster", "P4\n8 1\n1\n"s, Outcome::Reads},
        PbmCase{"RawLeadingZeros", "P4\n0008 001\n\xaa"s, Outcome::Reads},
        PbmCase{"RawTrailingGarbage", "P4\n8 1\n\xaa and more"s, Outcome::Reads},
        PbmCase{"RawSecondImageNotRead", "P4\n8 1\n\xaaP4\n8 1\n\x55"s, Outcome::Reads},

        // Sizes: libnetpbm takes zero, the tool then refuses it; the largest
        // side it takes is INT_MAX - 10.
        PbmCase{"RawZeroWidth", "P4\n0 3\n", Outcome::SizeRefused},
        PbmCase{"PlainZeroHeight", "P1\n3 0\n", Outcome::SizeRefused},
        PbmCase{"RawZeroByZero", "P4\n0 0\n", Outcome::SizeRefused},
        PbmCase{"RawLargestWidth", "P4\n2147483637 1\n", Outcome::SizeRefused},
        PbmCase{"RawLargestHeight", "P4\n1 2147483637\n", Outcome::SizeRefused},
        PbmCase{"RawWidthPastTheLargest", "P4\n2147483638 1\n", Outcome::HeaderRefused},
        PbmCase{"RawHeightPastTheLargest", "P4\n1 2147483638\n", Outcome::HeaderRefused},
        PbmCase{"PlainWidthIntMax", "P1\n2147483647 1\n", Outcome::HeaderRefused},
        PbmCase{"RawWidthPastIntMax", "P4\n2147483648 1\n", Outcome::HeaderRefused},
        PbmCase{"RawHeightOf20Digits", "P4\n1 99999999999999999999\n", Outcome::HeaderRefused},
        PbmCase{"RawNegativeWidth", "P4\n-1 3\n", Outcome::HeaderRefused},
        PbmCase{"PlainNegativeHeight", "P1\n3 -2\n", Outcome::HeaderRefused},
        PbmCase{"RawSignedWidth", "P4\n+8 1\n\xaa"s, Outcome::HeaderRefused},
        PbmCase{"PlainDeclaresTooMuch", "P1\n300 300\n0 1 0 1\n", Outcome::SizeRefused},
        PbmCase{"RawDeclaresTooMuch", "P4\n20000 2000\n\x01", Outcome::SizeRefused},

        // Headers libnetpbm refuses.
        PbmCase{"Empty", "", Outcome::HeaderRefused}, PbmCase{"OneByte", "P", Outcome::HeaderRefused},
        PbmCase{"MagicOnly", "P4", Outcome::HeaderRefused},
        PbmCase{"EndsInWidth", "P4\n10", Outcome::HeaderRefused},
        PbmCase{"EndsBeforeHeight", "P4\n10 ", Outcome::HeaderRefused},
        PbmCase{"EndsRightAfterHeight", "P4\n10 3", Outcome::HeaderRefused},
        PbmCase{"EndsInAComment", "P4\n10 3# no end", Outcome::HeaderRefused},
        PbmCase{"CommentEndedByCarriageReturnThenJunk", "P4\n#a\rb\n8 1\n\xaa"s, Outcome::HeaderRefused},
        PbmCase{"FormFeedIsNotBlank", "P4\f8 1\n\xaa"s, Outcome::HeaderRefused},
        PbmCase{"VerticalTabIsNotBlank", "P1\n\v2 1\n10"s, Outcome::HeaderRefused},
        PbmCase{"VerticalTabEndsANumber", "P1\n2\v1\n10"s, Outcome::Reads},
        PbmCase{"LetterForWidth", "P4\nten 3\n", Outcome::HeaderRefused},
        PbmCase{"Greymap", "P5\n2 2\n255\n\0\0\0\0"s, Outcome::HeaderRefused},
        PbmCase{"PlainGreymap", "P2\n2 1\n1\n0 1\n", Outcome::HeaderRefused},
        PbmCase{"Pixmap", "P6\n1 1\n255\n\0\0\0"s, Outcome::HeaderRefused},
        PbmCase{"Arbitrary", "P7\nWIDTH 1\n", Outcome::HeaderRefused},
        PbmCase{"LowerCaseMagic", "p4\n8 1\n\xaa"s, Outcome::HeaderRefused},
        PbmCase{"Jpeg", "\xff\xd8\xff\xe0"s, Outcome::HeaderRefused},

        // Rows libnetpbm refuses: the tool's size checks pass, the rows fail.
        PbmCase{"RawNoRows", "P4\n10 3\n\x80\x40"s, Outcome::RowsRefused},
        PbmCase{"RawEndsInARow", "P4\n10 3\n\x80\x40\xff"s, Outcome::RowsRefused},
        PbmCase{"RawEndsInTheLastRow", "P4\n10 3\n\x80\x40\xff\xc0\x00"s, Outcome::RowsRefused},
        PbmCase{"PlainEndsInARow", "P1\n4 2\n1 0 1 1\n0 1", Outcome::RowsRefused},
        PbmCase{"PlainEndsInAComment", "P1\n4 2\n1 0 1 1\n0 1 # to the end", Outcome::RowsRefused},
        PbmCase{"PlainPixel2", "P1\n3 1\n1 2 1", Outcome::RowsRefused},
        PbmCase{"PlainCommas", "P1\n3 1\n1,0,1", Outcome::RowsRefused},
        PbmCase{"PlainNulByte", "P1\n2 1\n1\0"s + "0", Outcome::RowsRefused},
        PbmCase{"PlainVerticalTab", "P1\n2 1\n1\v0"s, Outcome::RowsRefused},
        PbmCase{"PlainHighByte", "P1\n2 1\n1\xb1\xb0"s, Outcome::RowsRefused}),
    [](const ::testing::TestParamInfo<PbmCase> &info) { return std::string(info.param.label); });

// What a writer put in a stream for width x height rows, or its failure.
struct Written {
    // Whatever reached the stream, including what was written before a failure.
    std::string bytes;
    // True once begin, every writeRow and finish have all succeeded.
    bool done = false;
    Failure failure;
};

// Depends on width and y alone, so separate writers can be given identical rows without sharing a
// buffer.
std::vector<uint8_t> patternRow(int width, int y)
{
    std::vector<uint8_t> row(static_cast<size_t>(packedRowBytes(width)), 0);
    for (int x = 0; x < width; ++x) {
        // The last pixel is black in every row, so a writer that loses the end of a row is
        // noticed. Padding bits stay 0. For width 10 and y 0 the formula picks x = 0, 3, 5 and 8,
        // and x = 9 is added as the last pixel, which gives the bytes 94 c0.
        if ((x * 7 + y * 3) % 5 < 2 || x == width - 1)
            row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80u >> (x % 8));
    }
    return row;
}

using SinkMaker = std::unique_ptr<RowSink> (*)(FILE *, const std::string &);

Written writeWith(SinkMaker make, int width, int height)
{
    Written written;
    char *buffer = nullptr;
    size_t size = 0;
    // buffer and size are filled in by the stream and can be relied on only after a flush or
    // close.
    FILE *stream = open_memstream(&buffer, &size);
    if (stream == nullptr) {
        ADD_FAILURE() << "no memory stream";
        return written;
    }
    {
        // The inner block destroys the sink while the stream is still open, so nothing it does on
        // destruction can touch a closed stream.
        std::unique_ptr<RowSink> sink = make(stream, "out.pbm");
        written.done = sink->begin(width, height, written.failure);
        // Stops at the first refused row, and finish is then skipped too, so failure keeps the
        // first error. The temporary row lives until writeRow returns.
        for (int y = 0; written.done && y < height; ++y)
            written.done = sink->writeRow(patternRow(width, y).data(), written.failure);
        written.done = written.done && sink->finish(written.failure);
    }
    // Closing brings buffer and size up to date, so it must come before the copy. The buffer
    // outlives the stream and is ours to free. The copy goes by size because a raster may contain
    // NUL bytes.
    std::fclose(stream);
    written.bytes.assign(buffer, size);
    std::free(buffer);
    return written;
}

// Calls libnetpbm directly, with no RowSink between, to give the reference bytes for a size.
std::string writeWithNetpbm(int width, int height)
{
    char *buffer = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&buffer, &size);
    if (stream == nullptr) {
        ADD_FAILURE() << "no memory stream";
        return "";
    }
    // The last argument, 0, asks for the raw format rather than plain text. With height 0 the
    // header is all that gets written.
    pbm_writepbminit(stream, width, height, 0);
    for (int y = 0; y < height; ++y)
        pbm_writepbmrow_packed(stream, patternRow(width, y).data(), width, 0);
    std::fclose(stream);
    std::string bytes(buffer, size);
    std::free(buffer);
    return bytes;
}

class OwnPbmWriter : public ::testing::TestWithParam<std::pair<int, int>> {
  protected:
    static void SetUpTestSuite()
    {
        // libnetpbm wants pm_init before its other functions; doing it here runs it once, ahead of
        // the first size.
        pm_init("xbmtool_own_pbm_tests", 0);
    }
};

TEST_P(OwnPbmWriter, WritesLibnetpbmsBytes)
{
    const auto [width, height] = GetParam();
    const Written own = writeWith(makeOwnPbmSink, width, height);
    ASSERT_TRUE(own.done) << own.failure.words;
    // Compared with the library's direct output first and with the tool's libnetpbm sink next, so
    // a mismatch in just one of them shows which layer differs.
    EXPECT_EQ(own.bytes, writeWithNetpbm(width, height));
    const Written linuxSink = writeWith(makePbmSink, width, height);
    EXPECT_EQ(own.bytes, linuxSink.bytes);
    // And reads back as itself.
    const Reading back = readWith(openOwnPbmSource, own.bytes);
    // Holds for the sizes of height 0 as well: the size checks refuse them, so rowsRead stays 0
    // and rows stays empty.
    EXPECT_EQ(back.rowsRead, height);
    // The raster is the tail of the file, so it is found by counting back from the end, without
    // parsing the header. For 10 x 3 the file has 8 header bytes and 6 raster bytes, and the
    // comparison starts at offset 8.
    EXPECT_EQ(back.rows, own.bytes.substr(own.bytes.size() - back.rows.size()));
}

// Widths 7, 8 and 9 sit around a byte boundary and take 1, 1 and 2 bytes a row; 17 leaves a single
// pixel in its third byte. 123456789 x 0 tests a long number in the header without needing a
// raster.
INSTANTIATE_TEST_SUITE_P(Sizes, OwnPbmWriter,
                         ::testing::Values(std::pair{1, 1}, std::pair{7, 3}, std::pair{8, 1}, std::pair{9, 2},
                                           std::pair{10, 3}, std::pair{17, 5}, std::pair{64, 2},
                                           std::pair{1000, 4}, std::pair{3, 1000}, std::pair{123456789, 0},
                                           std::pair{0, 0}));

TEST(OwnPbmWriter, ReportsAFailedWriteAsTheLinuxWriterDoes)
{
    // A stream open for reading only: every write fails at once.
    const std::string content = "unused";
    for (SinkMaker make : {makeOwnPbmSink, makePbmSink}) {
        FILE *stream = streamOver(content);
        ASSERT_NE(stream, nullptr);
        Failure failure;
        // The failure has to surface in begin, before a row is given. The sink is a temporary,
        // gone at the end of this statement and so before fclose.
        EXPECT_FALSE(make(stream, "out.pbm")->begin(10, 3, failure));
        std::fclose(stream);
        EXPECT_EQ(failure.file, "out.pbm");
        EXPECT_EQ(failure.status, FLT_ERR_WRITE);
        // rfind from position 0 can match only at the start, so this tests the prefix. The reason
        // after the colon is left open, since the two writers may word it differently.
        EXPECT_EQ(failure.words.rfind("cannot write the PBM image: ", 0), 0u) << failure.words;
    }
}

} // namespace
