// SPDX-License-Identifier: MIT
// Files that fltSave writes are read back pixel for pixel by independent XBM
// readers: libX11, netpbm's xbmtopbm and gdk-pixbuf's XBM loader.
//
// Not tested here: ImageMagick 6 and Pillow cannot read the module's output.
// The writer puts a blank before each comma (" 0xff ,") and before the line
// feed of each #define. ImageMagick 6.9 stops at the blank before a comma
// ("improper image header"); Pillow's header pattern allows nothing between
// a define's number and its line feed, so it does not take the file for XBM.
// The module keeps that exact text, and the README lists both readers as
// unable to read it.
#include <gtest/gtest.h>

#include <functional>

#include "common/xbm_status.h"
#include "support/bitmap.h"
#include "support/files.h"
#include "support/module_host.h"
#include "support/netpbm_peer.h"
#include "support/peers.h"
#include "support/pixbuf_peer.h"
#include "support/x11_peer.h"

namespace interop {
namespace {

using Reader = std::function<bool(const std::string &path, Bitmap *image, std::string *error)>;

// Saves every test image through the module into a scratch directory and
// checks that reader gives back the same pixels.
void expectReadBack(const Reader &reader)
{
    ASSERT_EQ(moduleLoadError(), "");
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    for (const Bitmap &image : randomTestImages()) {
        const std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
        SCOPED_TRACE("image " + size);
        const std::string path = scratch.file("img" + size + ".xbm");
        const SaveResult saved = saveWithModule(path, image);
        ASSERT_EQ(saved.status, FLT_SUCCESS) << fltStatusName(saved.status) << ": " << saved.problem;
        EXPECT_EQ(saved.problem, "");
        Bitmap read;
        std::string error;
        ASSERT_TRUE(reader(path, &read, &error)) << error;
        EXPECT_EQ(firstDifference(image, read), "");
    }
}

TEST(ModuleOutput, ReadByXReadBitmapFileData)
{
    INTEROP_NEED_PEER_LIBRARY(x11Available(), "libX11 (XReadBitmapFileData)", "libx11-dev");
    expectReadBack([](const std::string &path, Bitmap *image, std::string *error) {
        int xHot = 0;
        int yHot = 0;
        if (!readWithXlib(path, image, &xHot, &yHot, error))
            return false;
        // The module writes no hot spot.
        if (xHot != -1 || yHot != -1) {
            *error = "libX11 found a hot spot";
            return false;
        }
        return true;
    });
}

TEST(ModuleOutput, ReadByXbmtopbm)
{
    INTEROP_NEED_PEER(!xbmtopbmProgram().empty(), "xbmtopbm", "netpbm");
    expectReadBack([](const std::string &path, Bitmap *image, std::string *error) {
        std::string pbm;
        return readWithXbmtopbm(path, image, &pbm, error);
    });
}

TEST(ModuleOutput, ReadByGdkPixbuf)
{
    INTEROP_NEED_PEER_LIBRARY(pixbufXbmAvailable(), "gdk-pixbuf's XBM loader", "libgdk-pixbuf-2.0-dev");
    expectReadBack(readWithPixbuf);
}

} // namespace
} // namespace interop
