// SPDX-License-Identifier: MIT
// decode: XBM to binary PBM, to standard output and to 1-bit PNG, and that a
// failed decode leaves OUT as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fixtures.h"
#include "png_files.h"
#include "tool_runner.h"

namespace {

// The exit status is asserted first, with the tool's own message attached, so a failed run stops
// here instead of comparing a file that may not exist.
TEST(Decode, WritesBinaryPbmWithPaddingClear)
{
    ScratchFolder dir;
    writeFile(dir.file("in.xbm"), kTenByThree);
    const RunResult r = runTool({"decode", dir.file("in.xbm"), dir.file("out.pbm")});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir.file("out.pbm")), kTenByThreeP4);
    // The listing has to match exactly, so a temporary file left beside OUT would fail the test
    // even when OUT itself is right.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.xbm", "out.pbm"}));
}

TEST(Decode, DashWritesPbmToStandardOutput)
{
    ScratchFolder dir;
    writeFile(dir.file("in.xbm"), kTenByThree);
    const RunResult r = runTool({"decode", dir.file("in.xbm"), "-"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, kTenByThreeP4);
}

TEST(Decode, ReadsShortArrays)
{
    // 16-bit values: the low byte holds the first eight pixels.
    ScratchFolder dir;
    // At 20 pixels a row takes 3 bytes, so two 16-bit values with the top byte of the second
    // unused. XBM puts the leftmost pixel in the lowest bit and PBM in the highest: 0x8001 becomes
    // 80 01, 0x000f becomes f0, and 0x0008, pixel 19, becomes 10.
    writeFile(dir.file("in.xbm"),
              "#define s_width 20\n#define s_height 2\nstatic unsigned short s_bits[] = {\n"
              "  0x8001, 0x000f, 0x0000, 0x0008 };\n");
    // The suffix in capitals has to give PBM too.
    const RunResult r = runTool({"decode", dir.file("in.xbm"), dir.file("out.PBM")});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("out.PBM")), bytes("P4\n20 2\n\x80\x01\xf0\x00\x00\x10"));
}

TEST(Decode, WritesOneBitGreyPngWithBlackForSetBits)
{
    ScratchFolder dir;
    writeFile(dir.file("in.xbm"), kTenByThree);
    const RunResult r = runTool({"decode", dir.file("in.xbm"), dir.file("out.png")});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_TRUE(holdsTenByThree(dir.file("out.png")));
}

TEST(Decode, SampleDecodesToTheSamePixelsAsPngAndPbm)
{
    ScratchFolder dir;
    const std::string sample = toolUnderTest().sourceDir + "/examples/house.xbm";
    ASSERT_EQ(runTool({"decode", sample, dir.file("house.pbm")}).exitStatus, 0);
    ASSERT_EQ(runTool({"decode", sample, dir.file("house.png")}).exitStatus, 0);
    const std::string pbm = readFile(dir.file("house.pbm"));
    // The header is exactly 9 bytes, which the pixel offsets below rely on.
    ASSERT_EQ(pbm.substr(0, 9), "P4\n32 32\n");
    const PngGrey png = readPngAsGrey(dir.file("house.png"));
    ASSERT_EQ(png.grey.size(), 32u * 32u);
    int black = 0;
    for (int i = 0; i < 32 * 32; ++i) {
        // Rows of 32 pixels have no padding, so one running index serves for the whole image:
        // pixel 35 is bit 4 of byte 9 + 4.
        const bool pbmBlack = (static_cast<unsigned char>(pbm[9 + i / 8]) >> (7 - i % 8)) & 1;
        EXPECT_EQ(png.grey[static_cast<size_t>(i)] == 0, pbmBlack) << i;
        black += pbmBlack;
    }
    // Two blank or two solid images would also agree with each other, so the sample must hold both
    // colours.
    EXPECT_GT(black, 0);
    EXPECT_LT(black, 32 * 32);
}

TEST(Decode, ReplacingAnExistingFileKeepsItsPermissions)
{
    ScratchFolder dir;
    writeFile(dir.file("in.xbm"), kTenByThree);
    writeFile(dir.file("out.pbm"), "old");
    // The tool writes a temporary file beside OUT, so the old file's mode has to be carried over
    // to what replaces it.
    chmod(dir.file("out.pbm").c_str(), 0640);
    ASSERT_EQ(runTool({"decode", dir.file("in.xbm"), dir.file("out.pbm")}).exitStatus, 0);
    EXPECT_EQ(readFile(dir.file("out.pbm")), kTenByThreeP4);
    struct stat info {};
    ASSERT_EQ(stat(dir.file("out.pbm").c_str(), &info), 0);
    // The mask drops the file type bits that stat returns along with the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// The parameter is OUT's file name, whose suffix selects the PBM or the PNG writer.
class FailedDecode : public ::testing::TestWithParam<const char *> {};

TEST_P(FailedDecode, LeavesOutAsItWasAndNoTemporaryFile)
{
    ScratchFolder dir;
    const std::string out = dir.file(GetParam());
    writeFile(dir.file("in.xbm"), kTruncated);
    writeFile(out, "precious");
    const RunResult r = runTool({"decode", dir.file("in.xbm"), out});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find("(FLT_ERR_BAD_CONTENT, -37)"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(out), "precious");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.xbm", GetParam()}));
}

TEST_P(FailedDecode, CreatesNoOutWhenThereWasNone)
{
    ScratchFolder dir;
    writeFile(dir.file("in.xbm"), kTruncated);
    EXPECT_EQ(runTool({"decode", dir.file("in.xbm"), dir.file(GetParam())}).exitStatus, 1);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.xbm"}));
}

INSTANTIATE_TEST_SUITE_P(Formats, FailedDecode, ::testing::Values("out.pbm", "out.png"));

TEST(Decode, UnwritableOutputFolderIsAnOpenFailure)
{
    ScratchFolder dir;
    writeFile(dir.file("in.xbm"), kTenByThree);
    // The line must name OUT, not the readable input, because the temporary file is created in
    // OUT's folder.
    const std::string out = dir.file("no/such/folder/out.pbm");
    const RunResult r = runTool({"decode", dir.file("in.xbm"), out});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(
        r.err,
        "xbmtool: " + out +
            ": cannot create a temporary file beside it: No such file or directory (FLT_ERR_OPEN, -10)\n");
}

} // namespace
