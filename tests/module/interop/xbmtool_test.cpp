// SPDX-License-Identifier: MIT
// xbmtool end to end, against netpbm: decoding agrees with xbmtopbm byte for
// byte, and what encode writes, xbmtopbm reads back to the same pixels;
// --lenient reads the shapes of file that the module refuses as xbmtopbm
// does. Against libX11: the hot spots info tells and encode writes. The
// X11 collection is the files that the agreement manifest names in its
// folder, as in x11_collection_test.cpp.
#include <gtest/gtest.h>

#include <iostream>

#include "lenient_cases.h"
#include "pinned_files.h"
#include "support/bitmap.h"
#include "support/files.h"
#include "support/netpbm_peer.h"
#include "support/peers.h"
#include "support/x11_peer.h"

namespace interop {
namespace {

// The tool loads the module named here, not whatever XBMTOOL_MODULE says.
ProcessResult runXbmtool(const std::vector<std::string> &arguments)
{
    // The module option goes before the subcommand, so callers pass the subcommand first and then
    // its own arguments.
    std::vector<std::string> argv = {XBMTOOL_PATH, "--module", XBM_MODULE_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProcess(argv);
}

TEST(Xbmtool, DecodesTheX11CollectionLikeXbmtopbm)
{
    INTEROP_NEED_PEER(!xbmtopbmProgram().empty(), "xbmtopbm", "netpbm");
    const PinnedFiles collection = pinnedFilesIn(XBM_X11_BITMAP_DIR, XBM_AGREEMENT_MANIFEST, "x11");
    ASSERT_TRUE(collection.manifestRead) << "cannot read " XBM_AGREEMENT_MANIFEST;
    const std::vector<std::string> files = pinnedPaths(collection, XBM_X11_BITMAP_DIR);
    INTEROP_NEED_PEER(!files.empty(), "the X11 bitmap collection in " XBM_X11_BITMAP_DIR, "xbitmaps");
    std::cout << othersNote(collection, XBM_X11_BITMAP_DIR);
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());

    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        const ProcessResult reference = runProcess({xbmtopbmProgram(), file});
        ASSERT_EQ(reference.exitCode, 0) << reference.errors;

        // Every round reuses this name. The exit code check below keeps a failed decode from being
        // compared through the file of the round before.
        const std::string pbmPath = scratch.file("decoded.pbm");
        const ProcessResult decoded = runXbmtool({"decode", file, pbmPath});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
        std::string pbm;
        ASSERT_TRUE(readFile(pbmPath, &pbm));
        // Both write raw PBM; a hot spot in the file is dropped by both.
        EXPECT_TRUE(pbm == reference.output)
            << "xbmtool wrote " << pbm.size() << " bytes, xbmtopbm " << reference.output.size();
    }
}

TEST(Xbmtool, EncodesWhatXbmtopbmReadsBack)
{
    INTEROP_NEED_PEER(!xbmtopbmProgram().empty(), "xbmtopbm", "netpbm");
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());

    for (const Bitmap &image : randomTestImages()) {
        // The size names both the files and the trace. Two images of one size would share their
        // paths, but each round writes its files before reading them.
        const std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
        SCOPED_TRACE("image " + size);
        const std::string pbmPath = scratch.file("img" + size + ".pbm");
        const std::string xbmPath = scratch.file("img" + size + ".xbm");
        ASSERT_TRUE(writeFile(pbmPath, toPbm(image)));
        const ProcessResult encoded = runXbmtool({"encode", pbmPath, xbmPath});
        ASSERT_EQ(encoded.exitCode, 0) << encoded.errors;

        Bitmap read;
        std::string pbm;
        std::string error;
        ASSERT_TRUE(readWithXbmtopbm(xbmPath, &read, &pbm, &error)) << error;
        // The comparison is with the image as it was before toPbm, so a pixel lost anywhere in the
        // chain shows up: in the PBM, in encode, or in reading back.
        EXPECT_EQ(firstDifference(image, read), "");
    }
}

// The last two fields of info --format=tsv's line.
std::string hotSpotFields(const std::string &line)
{
    // The line ends in its newline, and the two fields are found from the right, so earlier fields
    // may hold anything. For "f\t5\t7\n" the last tab is at 3 and the one before it at 1.
    const size_t y = line.rfind('\t');
    // A tab at position 0 has nothing before it, and y - 1 would wrap round and search the whole
    // line again.
    const size_t x = y == std::string::npos || y == 0 ? std::string::npos : line.rfind('\t', y - 1);
    // The length leaves out the newline: with size 6 and x = 1 it is 6 - 1 - 2 = 3, which gives
    // "5\t7". A line with both fields empty gives a lone tab.
    return x == std::string::npos ? "(no fields)" : line.substr(x + 1, line.size() - x - 2);
}

std::string spotText(int x, int y)
{
    // Without a hot spot both fields are empty and just the tab between them remains, matching
    // what hotSpotFields cuts out. A single -1 is printed as a number.
    return x == -1 && y == -1 ? "\t" : std::to_string(x) + "\t" + std::to_string(y);
}

TEST(Xbmtool, TellsTheHotSpotsXReadBitmapFileDataReads)
{
    INTEROP_NEED_PEER_LIBRARY(x11Available(), "libX11 (XReadBitmapFileData)", "libx11-dev");
    const PinnedFiles collection = pinnedFilesIn(XBM_X11_BITMAP_DIR, XBM_AGREEMENT_MANIFEST, "x11");
    ASSERT_TRUE(collection.manifestRead) << "cannot read " XBM_AGREEMENT_MANIFEST;
    const std::vector<std::string> files = pinnedPaths(collection, XBM_X11_BITMAP_DIR);
    INTEROP_NEED_PEER(!files.empty(), "the X11 bitmap collection in " XBM_X11_BITMAP_DIR, "xbitmaps");
    // Counted so that the test cannot pass by comparing nothing but empty fields.
    int withHotSpot = 0;
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        Bitmap image;
        // Starting from 0 rather than -1 means that a -1 seen afterwards was set by libX11 and is
        // not left over from here.
        int x = 0;
        int y = 0;
        std::string error;
        ASSERT_TRUE(readWithXlib(file, &image, &x, &y, &error)) << error;
        // The condition adds 0 or 1: a file counts as soon as either coordinate differs from -1.
        withHotSpot += x != -1 || y != -1;
        const ProcessResult info = runXbmtool({"info", "--format=tsv", file});
        ASSERT_EQ(info.exitCode, 0) << info.errors;
        EXPECT_EQ(hotSpotFields(info.output), spotText(x, y));
    }
    // cntr_ptr, left_ptr, star and the others.
    EXPECT_GE(withHotSpot, 5);
}

// Each file with a hot spot is decoded, encoded again with that spot and read back by libX11. The
// define lines are then compared as text with those libX11 itself writes for the same image.
TEST(Xbmtool, WritesHotSpotsAsXWriteBitmapFileDoes)
{
    INTEROP_NEED_PEER_LIBRARY(x11Available(), "libX11 (XReadBitmapFileData, XWriteBitmapFile)", "libx11-dev");
    INTEROP_NEED_PEER(!xvfbProgram().empty(), "Xvfb (the X server XWriteBitmapFile reads pixmaps from)",
                      "xvfb");
    const PinnedFiles collection = pinnedFilesIn(XBM_X11_BITMAP_DIR, XBM_AGREEMENT_MANIFEST, "x11");
    ASSERT_TRUE(collection.manifestRead) << "cannot read " XBM_AGREEMENT_MANIFEST;
    const std::vector<std::string> files = pinnedPaths(collection, XBM_X11_BITMAP_DIR);
    INTEROP_NEED_PEER(!files.empty(), "the X11 bitmap collection in " XBM_X11_BITMAP_DIR, "xbitmaps");
    // One server serves all the files and is stopped when the test body ends, also when an
    // assertion leaves it early.
    XServer server;
    ASSERT_EQ(server.error(), "");
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    for (const std::string &file : files) {
        Bitmap image;
        int x = 0;
        int y = 0;
        std::string error;
        ASSERT_TRUE(readWithXlib(file, &image, &x, &y, &error)) << error;
        // A file that lacks either coordinate is left out, as the option below is given a pair.
        if (x == -1 || y == -1)
            continue;
        SCOPED_TRACE(file);
        // The bare file name serves both as --name and as the name of the file libX11 writes. Both
        // outputs then put the same prefix in their defines, without which the lines could not
        // match.
        const std::string name = file.substr(file.rfind('/') + 1);
        const std::string pbm = scratch.file(name + ".pbm");
        const std::string ours = scratch.file(name + ".xbm");
        ASSERT_EQ(runXbmtool({"decode", file, pbm}).exitCode, 0);
        // The PBM in between carries no hot spot, so the coordinates libX11 read have to be handed
        // to encode explicitly.
        const ProcessResult encoded = runXbmtool(
            {"encode", "--hot-spot", std::to_string(x) + "," + std::to_string(y), "--name", name, pbm, ours});
        ASSERT_EQ(encoded.exitCode, 0) << encoded.errors;

        Bitmap read;
        int readX = 0;
        int readY = 0;
        ASSERT_TRUE(readWithXlib(ours, &read, &readX, &readY, &error)) << error;
        EXPECT_EQ(firstDifference(image, read), "");
        EXPECT_EQ(readX, x);
        EXPECT_EQ(readY, y);

        // The same two lines, in the same place: the third and the fourth.
        const std::string reference = scratch.file(name); // libX11 names it after the whole file name
        ASSERT_TRUE(server.writeBitmap(reference, image, x, y, &error)) << error;
        std::string ourText;
        std::string theirText;
        ASSERT_TRUE(readFile(ours, &ourText));
        ASSERT_TRUE(readFile(reference, &theirText));
        // Skips two lines and returns the next two with their newlines. For "A\nB\nC\nD\nE" start
        // becomes 4 and end 8, which gives "C\nD\n". The text needs at least four complete lines.
        const auto hotLines = [](const std::string &text) {
            size_t start = 0;
            for (int line = 0; line < 2; ++line)
                start = text.find('\n', start) + 1;
            size_t end = start;
            for (int line = 0; line < 2; ++line)
                end = text.find('\n', end) + 1;
            return text.substr(start, end - start);
        };
        EXPECT_EQ(hotLines(ourText), hotLines(theirText));
    }
}

class LenientAgainstXbmtopbm : public ::testing::TestWithParam<LenientCase> {};

// Every case is held to its stored PBM, and beyond that to a live run of xbmtopbm where the case
// says that the two agree.
TEST_P(LenientAgainstXbmtopbm, DecodesTheSamePixels)
{
    const LenientCase &c = GetParam();
    INTEROP_NEED_PEER(!xbmtopbmProgram().empty(), "xbmtopbm", "netpbm");
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string in = scratch.file("in.xbm");
    ASSERT_TRUE(writeFile(in, c.content));
    const std::string out = scratch.file("out.pbm");
    const ProcessResult decoded = runXbmtool({"decode", "--lenient", in, out});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
    std::string pbm;
    ASSERT_TRUE(readFile(out, &pbm));
    EXPECT_EQ(pbm, c.pbm);
    // Where the case records that xbmtopbm differs, the stored PBM is the only reference.
    if (!c.xbmtopbmAgrees)
        return;
    const ProcessResult reference = runProcess({xbmtopbmProgram(), in});
    ASSERT_EQ(reference.exitCode, 0) << reference.errors;
    EXPECT_TRUE(pbm == reference.output) << "xbmtopbm wrote " << reference.output.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Xbmtool, LenientAgainstXbmtopbm, ::testing::ValuesIn(kLenientCases),
                         [](const ::testing::TestParamInfo<LenientCase> &info) {
                             // The label becomes part of the test name, so it has to be unique and
                             // made of letters, digits and underscores.
                             return std::string(info.param.label);
                         });

} // namespace
} // namespace interop
