// SPDX-License-Identifier: MIT
// Files written by independent XBM writers from the same random images load
// through the module to the same pixels: libX11's XWriteBitmapFile, netpbm's
// pbmtoxbm in its X11 (8-bit char) and X10 (16-bit short) flavours, and
// ImageMagick's convert.
#include <gtest/gtest.h>

#include <functional>

#include "common/xbm_status.h"
#include "support/bitmap.h"
#include "support/files.h"
#include "support/module_host.h"
#include "support/netpbm_peer.h"
#include "support/peers.h"
#include "support/x11_peer.h"

namespace interop {
namespace {

// Writes image (its PBM form is already at pbmPath) as XBM to xbmPath.
using Writer = std::function<bool(const Bitmap &image, size_t index, const std::string &pbmPath,
                                  const std::string &xbmPath, std::string *error)>;

void expectLoadsBack(const Writer &writer)
{
    ASSERT_EQ(moduleLoadError(), "");
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::vector<Bitmap> images = randomTestImages();
    for (size_t i = 0; i < images.size(); ++i) {
        const Bitmap &image = images[i];
        const std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
        SCOPED_TRACE("image " + size);
        const std::string pbmPath = scratch.file("img" + size + ".pbm");
        const std::string xbmPath = scratch.file("img" + size + ".xbm");
        ASSERT_TRUE(writeFile(pbmPath, toPbm(image)));
        std::string error;
        ASSERT_TRUE(writer(image, i, pbmPath, xbmPath, &error)) << error;

        const LoadResult loaded = loadWithModule(xbmPath);
        ASSERT_EQ(loaded.infoStatus, FLT_SUCCESS)
            << fltStatusName(loaded.infoStatus) << ": " << loaded.problem;
        EXPECT_EQ(loaded.infoWidth, image.width);
        EXPECT_EQ(loaded.infoHeight, image.height);
        ASSERT_EQ(loaded.loadStatus, FLT_SUCCESS) << fltStatusName(loaded.loadStatus);
        EXPECT_EQ(loaded.problem, "");
        EXPECT_EQ(firstDifference(image, loaded.image), "");
    }
}

TEST(PeerOutput, WrittenByXWriteBitmapFile)
{
    INTEROP_NEED_PEER_LIBRARY(x11Available(), "libX11 (XWriteBitmapFile)", "libx11-dev");
    INTEROP_NEED_PEER(!xvfbProgram().empty(), "Xvfb (the X server XWriteBitmapFile reads pixmaps from)",
                      "xvfb");
    XServer server;
    ASSERT_EQ(server.error(), "");
    expectLoadsBack([&server](const Bitmap &image, size_t index, const std::string &,
                              const std::string &xbmPath, std::string *error) {
        // Every other file gets a hot spot: libX11 then writes name_x_hot and
        // name_y_hot defines after width and height. The module ignores
        // them, so the pixels must come out the same either way.
        const bool hotSpot = index % 2 == 1;
        return server.writeBitmap(xbmPath, image, hotSpot ? image.width / 2 : -1,
                                  hotSpot ? image.height / 2 : -1, error);
    });
}

TEST(PeerOutput, WrittenByPbmtoxbm)
{
    INTEROP_NEED_PEER(!pbmtoxbmProgram().empty(), "pbmtoxbm", "netpbm");
    expectLoadsBack(
        [](const Bitmap &, size_t, const std::string &pbmPath, const std::string &xbmPath,
           std::string *error) { return writeWithPbmtoxbm(pbmPath, PbmtoxbmFlavour::x11, xbmPath, error); });
}

TEST(PeerOutput, WrittenByPbmtoxbmAsX10Shorts)
{
    // X10 bitmaps hold 16-bit values and pad each row to 16 pixels; the
    // module drops the padding byte of a row with an odd byte count.
    INTEROP_NEED_PEER(!pbmtoxbmProgram().empty(), "pbmtoxbm", "netpbm");
    expectLoadsBack([](const Bitmap &, size_t, const std::string &pbmPath, const std::string &xbmPath,
                       std::string *error) {
        if (!writeWithPbmtoxbm(pbmPath, PbmtoxbmFlavour::x10, xbmPath, error))
            return false;
        std::string text;
        if (!readFile(xbmPath, &text) || text.find("short") == std::string::npos) {
            *error = "pbmtoxbm -x10 wrote no short array";
            return false;
        }
        return true;
    });
}

TEST(PeerOutput, WrittenByImageMagickConvert)
{
    INTEROP_NEED_PEER(!convertProgram().empty(), "ImageMagick's convert", "imagemagick");
    expectLoadsBack([](const Bitmap &, size_t, const std::string &pbmPath, const std::string &xbmPath,
                       std::string *error) { return writeWithConvert(pbmPath, xbmPath, error); });
}

} // namespace
} // namespace interop
