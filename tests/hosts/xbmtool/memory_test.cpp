// SPDX-License-Identifier: MIT
// Memory: encode refuses, before spending anything, an image whose reading
// would take more than the tool's limit, spends on the rest only what the
// rows that come need, and fails with its one line, leaving nothing
// behind, when the system has no memory to give. Memory is made short with
// a limit of address space, as ulimit -v makes it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "address_space.h"
#include "fixtures.h"
#include "png_files.h"
#include "tool_runner.h"

namespace {

using Names = std::vector<std::string>;

constexpr uint64_t kMiB = 1024 * 1024;

// Far below what the wide image asks (libpng's two rows of 32 MiB, the row
// it is read into and the module's) and far above what the tool takes to
// start.
constexpr uint64_t kShortMemory = 96 * kMiB;

// 2^28 x 1, a valid PNG of 32 KiB that the tool reads within its limit.
const std::string &widePng()
{
    static const std::string png = pngOfBlackRows(uint32_t{1} << 28, 1);
    return png;
}

bool endsWith(const std::string &text, const std::string &end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const std::string kMemoryStatus = " (FLT_ERR_ROW_MEMORY, -1)\n";

// One line, naming the file, that says memory ran out.
::testing::AssertionResult saysNotEnoughMemory(const std::string &err, const std::string &file)
{
    const std::string head = "xbmtool: " + file + ": not enough memory";
    if (err.rfind(head, 0) == 0 && endsWith(err, kMemoryStatus) && err.find('\n') == err.size() - 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not one line saying " << head << "...: " << err;
}

class MemoryShort : public ::testing::TestWithParam<bool> {};

// OUT missing, or a file the failure leaves as it was.
TEST_P(MemoryShort, FailsTheFileWithItsLineAndLeavesNothing)
{
    if (const char *why = addressLimitUnusable())
        GTEST_SKIP() << why;
    const bool outExists = GetParam();
    ScratchFolder dir;
    const std::string tmp = dir.file("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    writeFile(dir.file("wide.png"), widePng());
    Names entries = {"tmp", "wide.png"};
    if (outExists) {
        writeFile(dir.file("out.xbm"), "before\n");
        entries = {"out.xbm", "tmp", "wide.png"};
    }
    RunOptions options;
    options.environment = {{"TMPDIR", tmp}};
    options.addressSpaceLimit = kShortMemory;
    const RunResult r = runTool({"encode", dir.file("wide.png"), dir.file("out.xbm")}, options);
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_TRUE(saysNotEnoughMemory(r.err, dir.file("wide.png")));
    EXPECT_EQ(dir.entries(), entries);
    EXPECT_EQ(folderEntries(tmp), Names{});
    if (outExists) {
        EXPECT_EQ(readFile(dir.file("out.xbm")), "before\n");
    }

    // The same file with the memory it needs is read.
    const RunResult read = runTool({"encode", dir.file("wide.png"), dir.file("out.xbm")}, RunOptions{});
    EXPECT_EQ(read.exitStatus, 0) << read.err;
}

INSTANTIATE_TEST_SUITE_P(Out, MemoryShort, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "OverAFile" : "Missing"; });

// With -o DIR the file that memory fails is reported and the others go on.
TEST(MemoryShortInABatch, FailsThatFileAlone)
{
    if (const char *why = addressLimitUnusable())
        GTEST_SKIP() << why;
    ScratchFolder dir;
    const std::string out = dir.file("out");
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    writeFile(dir.file("wide.png"), widePng());
    writeFile(dir.file("small.pbm"), kTenByThreeP4);
    RunOptions options;
    options.addressSpaceLimit = kShortMemory;
    const RunResult r = runTool({"encode", "-o", out, dir.file("wide.png"), dir.file("small.pbm")}, options);
    EXPECT_EQ(r.exitStatus, 1) << r.err;
    EXPECT_TRUE(saysNotEnoughMemory(r.err, dir.file("wide.png")));
    EXPECT_EQ(folderEntries(out), Names{"small.xbm"});
}

// Declared sizes against the limit: each case's header alone, with bytes
// enough after it for the file to hold what it declares, so that the limit
// is what decides.
struct Declared {
    const char *label;
    uint32_t width;
    uint32_t height;
    int bitDepth;
    int colourType;
    bool interlaced;
    bool dither;
    bool refused; // by the limit; else it is read, and fails on its missing rows
};

void PrintTo(const Declared &c, std::ostream *os)
{
    *os << c.label;
}

class DeclaredSize : public ::testing::TestWithParam<Declared> {};

TEST_P(DeclaredSize, IsHeldToTheMemoryLimitBeforeAnythingIsSpent)
{
    const Declared &c = GetParam();
    ScratchFolder dir;
    // A file padded after its IDAT: nothing past the header is read before
    // the checks.
    const uint64_t samples = uint64_t{c.width} * c.height * static_cast<uint64_t>(c.bitDepth) *
                             (c.colourType == 6 ? 4 : c.colourType == 2 ? 3 : 1) / 8;
    writeFile(dir.file("in.png"), pngHeaderOnly(c.width, c.height, c.bitDepth, c.colourType, c.interlaced) +
                                      std::string(static_cast<size_t>(samples / 1000), '\0'));
    std::vector<std::string> args = {"encode", dir.file("in.png"), dir.file("out.xbm")};
    if (c.dither)
        args.insert(args.begin() + 1, "--dither");
    const RunResult r = runTool(args);
    EXPECT_EQ(r.exitStatus, 1);
    const std::string head = "xbmtool: " + dir.file("in.png") + ": ";
    const std::string pixels = std::to_string(c.width) + " x " + std::to_string(c.height);
    if (c.refused) {
        EXPECT_EQ(r.err.rfind(head + "reading its " + pixels + " pixels would take ", 0), 0u) << r.err;
        EXPECT_TRUE(endsWith(r.err, " bytes of memory, more than the limit of 1 GiB, 1073741824 bytes" +
                                        kMemoryStatus))
            << r.err;
    } else {
        EXPECT_EQ(r.err.rfind(head + "not a readable PNG image: ", 0), 0u) << r.err;
    }
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(dir.entries(), Names{"in.png"});
}

INSTANTIATE_TEST_SUITE_P(
    Pngs, DeclaredSize,
    ::testing::Values(
        // 1 bit a pixel: libpng's rows and the module's are an eighth of a
        // byte a pixel each.
        Declared{"OneBitWidest", 2147483647, 1, 1, 0, false, false, true},
        Declared{"OneBitAQuarterOfTheWidest", 536870912, 1, 1, 0, false, false, false},
        // Dithering holds a level and two errors a pixel.
        Declared{"OneBitDithered", 268435456, 1, 1, 0, false, true, true},
        Declared{"OneBitDitheredNarrower", 67108864, 1, 1, 0, false, true, false},
        // 64 bits a pixel, for libpng's rows and the one read into.
        Declared{"Rgba16", 67108864, 1, 16, 6, false, false, true},
        Declared{"Rgba16Narrower", 4194304, 1, 16, 6, false, false, false},
        // An interlaced image is held whole, for dithering at 16 bits a
        // pixel: its height counts too.
        Declared{"InterlacedDitheredHeldWhole", 40000, 40000, 8, 2, true, true, true},
        Declared{"NotInterlaced", 40000, 40000, 8, 2, false, true, false}),
    [](const auto &info) { return std::string(info.param.label); });

// Through a pipe, whose length is not known, the declared width is not
// spent before its rows come: a PNG of 50,000,000 pixels a row whose data
// ends at once fails as a broken file, under a limit that dithering's rows
// of levels and error, were they made for the width declared, would pass.
TEST(DeclaredWidthOfAStream, IsNotSpentBeforeItsRowsCome)
{
    if (const char *why = addressLimitUnusable())
        GTEST_SKIP() << why;
    for (const bool dither : {false, true}) {
        SCOPED_TRACE(dither ? "dither" : "threshold");
        RunOptions options;
        options.inputThroughPipe = true;
        options.standardInput = pngHeaderOnly(50000000, 1, 8, 0);
        // libpng's two rows and the one read into: 150 MB; dithering would
        // add 700 MB for the width declared.
        options.addressSpaceLimit = 320 * kMiB;
        ScratchFolder dir;
        std::vector<std::string> args = {"encode", "-", dir.file("out.xbm")};
        if (dither)
            args.insert(args.begin() + 1, "--dither");
        const RunResult r = runTool(args, options);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.err.rfind("xbmtool: standard input: not a readable PNG image: ", 0), 0u) << r.err;
        EXPECT_EQ(dir.entries(), Names{});
    }
}

} // namespace
