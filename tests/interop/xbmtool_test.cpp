// SPDX-License-Identifier: MIT
// xbmtool end to end, against netpbm: decoding agrees with xbmtopbm byte for
// byte, and what encode writes, xbmtopbm reads back to the same pixels. The
// X11 collection is the files that the agreement manifest names in its
// folder, as in x11_collection_test.cpp.
#include <gtest/gtest.h>

#include <iostream>

#include "pinned_files.h"
#include "support/bitmap.h"
#include "support/files.h"
#include "support/netpbm_peer.h"
#include "support/peers.h"

namespace interop {
namespace {

// The tool loads the module named here, not whatever XBMTOOL_MODULE says.
ProcessResult runXbmtool(const std::vector<std::string> &arguments)
{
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
        EXPECT_EQ(firstDifference(image, read), "");
    }
}

} // namespace
} // namespace interop
