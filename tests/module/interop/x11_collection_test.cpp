// SPDX-License-Identifier: MIT
// Every bitmap of the X11 collection (Debian xbitmaps), files that nobody on
// this team wrote, loads through the module to the pixels libX11 reads. The
// collection is the files that the agreement manifest names in its folder;
// what else a machine put there is named, not read.
#include <gtest/gtest.h>

#include <iostream>

#include "common/xbm_status.h"
#include "pinned_files.h"
#include "support/bitmap.h"
#include "support/files.h"
#include "support/module_host.h"
#include "support/peers.h"
#include "support/x11_peer.h"

namespace interop {
namespace {

TEST(X11Collection, LoadsToTheSamePixelsAsXReadBitmapFileData)
{
    INTEROP_NEED_PEER_LIBRARY(x11Available(), "libX11 (XReadBitmapFileData)", "libx11-dev");
    const PinnedFiles collection = pinnedFilesIn(XBM_X11_BITMAP_DIR, XBM_AGREEMENT_MANIFEST, "x11");
    ASSERT_TRUE(collection.manifestRead) << "cannot read " XBM_AGREEMENT_MANIFEST;
    const std::vector<std::string> files = pinnedPaths(collection, XBM_X11_BITMAP_DIR);
    INTEROP_NEED_PEER(!files.empty(), "the X11 bitmap collection in " XBM_X11_BITMAP_DIR, "xbitmaps");
    std::cout << othersNote(collection, XBM_X11_BITMAP_DIR);
    ASSERT_EQ(moduleLoadError(), "");

    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        Bitmap expected;
        int xHot = -1;
        int yHot = -1;
        std::string error;
        ASSERT_TRUE(readWithXlib(file, &expected, &xHot, &yHot, &error)) << error;

        // Several of these files define a hot spot (name_x_hot, name_y_hot).
        // libX11 returns it; the module's reader ignores every define but
        // width and height, so only the size and the pixels are compared.
        const LoadResult loaded = loadWithModule(file);
        ASSERT_EQ(loaded.infoStatus, FLT_SUCCESS)
            << fltStatusName(loaded.infoStatus) << ": " << loaded.problem;
        EXPECT_EQ(loaded.infoWidth, expected.width);
        EXPECT_EQ(loaded.infoHeight, expected.height);
        ASSERT_EQ(loaded.loadStatus, FLT_SUCCESS) << fltStatusName(loaded.loadStatus);
        EXPECT_EQ(loaded.problem, "");
        EXPECT_EQ(firstDifference(expected, loaded.image), "");
    }
}

} // namespace
} // namespace interop
