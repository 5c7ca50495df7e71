// SPDX-License-Identifier: MIT
// The tool's own PGM and PPM reader, which Windows builds use, against
// libnetpbm's, which Linux builds use: for every input the same header,
// the same rows under a threshold, another threshold and dithering, and
// the same refusals.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "images/image_source.h"
#include "images/own_pbm.h"
#include "address_space.h"
#include "netpbm_readings.h"

namespace {

using namespace std::string_literals;

const std::string kName = "in.pnm";

// A reader under the tone rule.
OpenReader under(std::unique_ptr<ImageSource> (*open)(const std::string &, FILE *, const ToneRule &,
                                                      Failure &),
                 const ToneRule &tone)
{
    // The tone is captured by value, so the returned reader does not depend on the caller's
    // reference staying alive.
    return [open, tone](const std::string &name, FILE *file, Failure &failure) {
        return open(name, file, tone, failure);
    };
}

// The outcome is what libnetpbm must make of the content; the own reader is then held to
// libnetpbm's reading, not to this field.
struct PnmCase {
    const char *label;
    std::string content;
    Outcome outcome;
};

// googletest finds this by argument-dependent lookup and shows the label in place of the bytes of
// the struct.
void PrintTo(const PnmCase &c, std::ostream *os)
{
    *os << c.label;
}

class OwnPnmReader : public ::testing::TestWithParam<PnmCase> {};

TEST_P(OwnPnmReader, ReadsAsLibnetpbmDoes)
{
    const PnmCase &c = GetParam();
    // Rows depend on the tone, so each input is read under the default rule, a threshold of 30 and
    // dithering: a reader that scaled samples slightly wrong might still agree at one threshold.
    for (const ToneRule &tone : {ToneRule{}, ToneRule{false, 30}, ToneRule{true, 50}}) {
        SCOPED_TRACE(tone.dither ? "dither" : "threshold " + std::to_string(tone.percent));
        const Reading netpbm = readWith(under(openPnmSource, tone), kName, c.content);
        const Reading own = readWith(under(openOwnPnmSource, tone), kName, c.content);
        // Checked before the two readings are compared, since two readers that agree could
        // otherwise hide a case that has stopped reaching the rule it was made for. A mismatch
        // ends the test for the remaining tones too.
        ASSERT_EQ(static_cast<int>(outcomeOf(netpbm)), static_cast<int>(c.outcome))
            << "libnetpbm: " << netpbm.failure.words << "; the case no longer shows what it was made for";
        expectSameReading(own, netpbm, kName);
    }
}

// A 6 x 2 grey ramp at maxval 255, and the same in every other form.
const std::string kRampRaw = "\x00\x33\x66\x99\xcc\xff\xff\xcc\x99\x66\x33\x00"s;

// Contents holding a zero byte need the s suffix, as a plain literal would end at that byte. The
// width cases sit on either side of a limit: 178956970 times 12 is 2147483640, still within a
// 32-bit int, while 178956971 times 12 is 2147483652, past it; grey is refused at the same width
// as colour. The largest height taken is 2 below the int maximum. Samples above maxval miss by one
// where they can: 0x65 is 101 against 100, and 03 e9 is 1001 against 1000. Labels become test
// names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Inputs, OwnPnmReader,
    ::testing::Values(
        PnmCase{"RawGrey", "P5\n6 2\n255\n"s + kRampRaw, Outcome::Reads},
        PnmCase{"PlainGrey", "P2\n6 2\n255\n0 51 102 153 204 255\n255 204 153 102 51 0\n", Outcome::Reads},
        PnmCase{"PlainGreyCommentsAndCrLf",
                "P2\r\n# made by hand\r\n6 2 # size\r\n255\r\n0 51 102 153 204 255\r\n"
                "255 204 153 102 51 0\r\n",
                Outcome::Reads},
        PnmCase{"PlainGreyOnOneLine", "P2 3 1 9 0 5 9 ", Outcome::Reads},
        PnmCase{"PlainGreyNumbersEndedByAnyByte", "P2\n3,1;9:0;5,9;", Outcome::Reads},
        PnmCase{"PlainGreyLeadingZeros", "P2\n2 1\n0009\n0004 009\n", Outcome::Reads},
        PnmCase{"RawGreyMaxval1", "P5\n4 1\n1\n\x00\x01\x00\x01"s, Outcome::Reads},
        PnmCase{"RawGreyMaxval100", "P5\n4 1\n100\n\x00\x31\x32\x64"s, Outcome::Reads},
        PnmCase{"RawGreyMaxval256", "P5\n3 1\n256\n\x00\x00\x00\x80\x01\x00"s, Outcome::Reads},
        PnmCase{"RawGreyMaxval65535", "P5\n3 1\n65535\n\x00\x00\x7f\xff\x80\x00"s, Outcome::Reads},
        PnmCase{"RawGreyRasterStartsWithNewline", "P5\n1 1\n255\n\n"s, Outcome::Reads},
        PnmCase{"RawGreyRasterStartsWithHash", "P5\n1 1\n255\n#"s, Outcome::Reads},
        PnmCase{"RawGreyTrailingBytes", "P5\n1 1\n255\n\x10 and more"s, Outcome::Reads},
        PnmCase{"RawColour", "P6\n2 2\n255\n\xff\x00\x00\x00\xff\x00\x00\x00\xff\x80\x80\x80"s,
                Outcome::Reads},
        PnmCase{"PlainColour", "P3\n2 2\n255\n255 0 0 0 255 0\n0 0 255 128 128 128\n", Outcome::Reads},
        PnmCase{"RawColour16Bit", "P6\n1 2\n65535\n\xff\xff\x00\x00\x00\x00\x80\x00\x80\x00\x80\x00"s,
                Outcome::Reads},
        PnmCase{"PlainColourMaxval7", "P3\n2 1\n7\n7 0 0 3 4 3\n", Outcome::Reads},

        PnmCase{"ZeroWidth", "P5\n0 2\n255\n", Outcome::SizeRefused},
        PnmCase{"ZeroHeight", "P3\n2 0\n255\n", Outcome::SizeRefused},
        PnmCase{"RawDeclaresTooMuch", "P5\n20000 2000\n255\n\x01"s, Outcome::SizeRefused},
        PnmCase{"PlainDeclaresTooMuch", "P2\n300 300\n255\n0 1 2\n", Outcome::SizeRefused},
        PnmCase{"LargestColourWidth", "P6\n178956970 1\n255\n", Outcome::SizeRefused},
        PnmCase{"ColourWidthPastTheLargest", "P6\n178956971 1\n255\n", Outcome::HeaderRefused},
        PnmCase{"GreyWidthPastTheColourLargest", "P5\n178956971 1\n255\n", Outcome::HeaderRefused},
        PnmCase{"LargestHeight", "P5\n1 2147483645\n255\n", Outcome::SizeRefused},
        PnmCase{"HeightPastTheLargest", "P5\n1 2147483646\n255\n", Outcome::HeaderRefused},

        PnmCase{"MaxvalZero", "P5\n1 1\n0\n\x00"s, Outcome::HeaderRefused},
        PnmCase{"Maxval65536", "P5\n1 1\n65536\n\x00\x00"s, Outcome::HeaderRefused},
        PnmCase{"MaxvalMissing", "P5\n1 1\n", Outcome::HeaderRefused},
        PnmCase{"EndsRightAfterMaxval", "P5\n1 1\n255", Outcome::HeaderRefused},
        PnmCase{"NegativeMaxval", "P2\n1 1\n-1\n0\n", Outcome::HeaderRefused},
        PnmCase{"LetterForHeight", "P6\n1 x\n255\n", Outcome::HeaderRefused},
        PnmCase{"WidthPastIntMax", "P2\n2147483648 1\n255\n", Outcome::HeaderRefused},
        PnmCase{"FormFeedIsNotBlank", "P5\f1 1\n255\n\x00"s, Outcome::HeaderRefused},

        PnmCase{"RawGreyNoRows", "P5\n# long enough to pass the size check\n6 2\n255\n",
                Outcome::RowsRefused},
        PnmCase{"RawGreyEndsInARow", "P5\n6 2\n255\n"s + kRampRaw.substr(0, 8), Outcome::RowsRefused},
        PnmCase{"RawColourEndsInTheLastRow", "P6\n1 2\n255\n\x01\x02\x03\x04"s, Outcome::RowsRefused},
        PnmCase{"RawGreySampleAboveMaxval", "P5\n4 1\n100\n\x00\x31\x65\x00"s, Outcome::RowsRefused},
        PnmCase{"RawGrey16BitSampleAboveMaxval", "P5\n2 1\n1000\n\x00\x00\x03\xe9"s, Outcome::RowsRefused},
        PnmCase{"RawColourSampleAboveMaxval", "P6\n1 1\n7\n\x01\x08\x01"s, Outcome::RowsRefused},
        PnmCase{"PlainGreySampleAboveMaxval", "P2\n2 1\n9\n3 10\n", Outcome::RowsRefused},
        PnmCase{"PlainColourSampleAboveMaxval", "P3\n1 1\n255\n0 256 0\n", Outcome::RowsRefused},
        PnmCase{"PlainGreyEndsAfterTheLastDigit", "P2\n2 1\n9\n3 4", Outcome::RowsRefused},
        PnmCase{"PlainGreyEndsInARow", "P2\n3 1\n9\n3 4\n", Outcome::RowsRefused},
        PnmCase{"PlainGreyLetter", "P2\n2 1\n9\n3 x\n", Outcome::RowsRefused},
        PnmCase{"PlainGreyNegativeSample", "P2\n2 1\n9\n3 -4\n", Outcome::RowsRefused},
        PnmCase{"PlainColourEndsInAComment", "P3\n1 1\n9\n1 2 # 3\n", Outcome::RowsRefused}),
    [](const ::testing::TestParamInfo<PnmCase> &info) { return std::string(info.param.label); });

// The own reader holds nothing for pixels that have not come: a header
// declaring 100,000,000 pixels a row, followed by 1000 samples, fails where
// they end, dithered, under a limit of address space far below what a row
// of samples, luminances or errors of that width would take. In a child
// process, which alone takes the limit.
struct ShortStream {
    // The failure is compared word for word, so a change to the reader's wording must be made here
    // too.
    const char *label;
    std::string content;
    std::string failure;
};

void PrintTo(const ShortStream &c, std::ostream *os)
{
    *os << c.label;
}

class OwnPnmReaderOfAShortStream : public ::testing::TestWithParam<ShortStream> {};

// What the child tells its parent by its exit status.
enum ChildOutcome { kFailedAsExpected = 0, kOtherOutcome = 1, kMemoryRanOut = 2, kNoLimit = 3 };

// Runs in the child and reports only through its return value, because a googletest failure
// recorded there would never reach the parent.
int readUnderALimit(const ShortStream &c)
{
    // The limit is what the process takes already and 48 MiB more: room for
    // the row the reader fills (12.5 MB), not for a row of samples.
    long pages = 0;
    // The first number in statm is the whole virtual size in pages, the same measure that
    // RLIMIT_AS bounds.
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1)
        return kNoLimit;
    std::fclose(statm);
    const rlim_t bytes = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (48 << 20);
    // The hard limit is lowered with the soft one, so an ordinary process cannot raise it again;
    // this must not run in the test process itself.
    const struct rlimit limit = {bytes, bytes};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return kNoLimit;
    try {
        // fmemopen takes a pointer to non-const, but a stream opened for reading leaves the
        // content unchanged.
        FILE *file = fmemopen(const_cast<char *>(c.content.data()), c.content.size(), "rb");
        Failure failure;
        // Dithering is asked for because it carries errors from pixel to pixel, one more thing a
        // reader might set aside for the full width too early.
        std::unique_ptr<ImageSource> source = openOwnPnmSource(kName, file, ToneRule{true, 50}, failure);
        if (source == nullptr || !source->start(failure))
            return kOtherOutcome;
        // For 100,000,000 pixels this takes 12,500,000 bytes at once, which the 48 MiB margin has
        // to cover along with whatever the reader allocates.
        std::vector<uint8_t> row(static_cast<size_t>((source->width() + 7) / 8));
        if (source->readRow(row.data(), failure))
            return kOtherOutcome;
        return failure.words == c.failure ? kFailedAsExpected : kOtherOutcome;
    } catch (const std::bad_alloc &) {
        // Kept apart from the other outcomes, so that the parent can tell a reader that allocates
        // too early from one that fails with other words.
        return kMemoryRanOut;
    }
}

TEST_P(OwnPnmReaderOfAShortStream, HoldsNothingForPixelsThatHaveNotCome)
{
    // Where the limit cannot be used the test is skipped with the reason, before any child is
    // made.
    if (const char *why = addressLimitUnusable())
        GTEST_SKIP() << why;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
    // parent, and keeps it from going on into the remaining tests.
    if (child == 0)
        _exit(readUnderALimit(GetParam()));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read, so this comes before the status is
    // looked at.
    ASSERT_TRUE(WIFEXITED(status));
    // Without a limit the reading was never tried, so the test stops here; the two checks after it
    // tell memory running out from a wrong failure.
    ASSERT_NE(WEXITSTATUS(status), kNoLimit) << "no limit of address space could be set";
    EXPECT_NE(WEXITSTATUS(status), kMemoryRanOut) << "memory ran out before the samples did";
    EXPECT_EQ(WEXITSTATUS(status), kFailedAsExpected) << "not the failure expected: " << GetParam().failure;
}

// Each failure counts what the stream really holds. At maxval 65535 a sample takes 2 bytes, so the
// row needs 200000000 and the 1000 bytes given are 500 samples.
INSTANTIATE_TEST_SUITE_P(
    Streams, OwnPnmReaderOfAShortStream,
    ::testing::Values(
        ShortStream{"RawGrey", "P5\n100000000 1\n255\n" + std::string(1000, '\x80'),
                    "not a readable PGM image: the file ends in row 1 of 1, after 1000 of its 100000000 bytes"},
        ShortStream{"RawGrey16Bit", "P5\n100000000 1\n65535\n" + std::string(1000, '\x10'),
                    "not a readable PGM image: the file ends in row 1 of 1, after 1000 of its 200000000 bytes"},
        ShortStream{"PlainColour", "P3\n50000000 1\n255\n" + [] {
            std::string samples;
            // 999 samples make 333 whole pixels, and the blank after the last 7 ends that number,
            // so the stream runs out before a sample and not inside one.
            for (int i = 0; i < 999; ++i)
                samples += "7 ";
            return samples;
        }(),
                    "not a readable PPM image: the file ends before its sample, in row 1 of 1"}),
    [](const ::testing::TestParamInfo<ShortStream> &info) { return std::string(info.param.label); });

} // namespace
