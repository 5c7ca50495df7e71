// SPDX-License-Identifier: MIT
#include "pixbuf_reading.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/xbm_status.h"
#include "filter_module.h"
#include "host/host_kernel.h"
#include "xbmhost/hotspot/hot_spot_reader.h"
#include "xbmhost/module/row_loading.h"
#include "xbmhost/module/xbm_facts.h"
#include "xbmhost/picture/image_limits.h"
#include "xbmhost/refusals/diagnosis.h"
#include "xbmhost/system/files.h"

namespace {

// Each row the module delivers, spread over the pixbuf's row: a set bit
// black, a clear one white.
class PixbufReceiver : public RowReceiver {
  public:
    // The pixbuf is borrowed: its pixel pointer and rowstride are taken once here, so it must
    // outlive the receiver. row_ holds a single packed row and is reused for the whole image.
    PixbufReceiver(GdkPixbuf *pixbuf, int32_t width)
        : pixels_(gdk_pixbuf_get_pixels(pixbuf)), stride_(static_cast<size_t>(gdk_pixbuf_get_rowstride(pixbuf))),
          width_(width), row_(static_cast<size_t>(packedRowBytes(width)))
    {
    }

    // The index is ignored because each row lands in the same buffer, so rowDone must have
    // expanded one row before the next is delivered.
    uint8_t *rowPlace(int32_t) override { return row_.data(); }

    bool rowDone(int32_t index, Failure &) override
    {
        // Rows are found by stride, not by width * 3, because gdk-pixbuf may pad the end of a row.
        guchar *out = pixels_ + static_cast<size_t>(index) * stride_;
        for (int32_t x = 0; x < width_; ++x) {
            // The leftmost pixel is the highest bit of its byte. For x = 10 the byte is 10 >> 3 =
            // 1 and the shift is 7 - 2 = 5, so the mask is 0x20.
            const bool black = (row_[static_cast<size_t>(x) >> 3] >> (7 - (x & 7))) & 1;
            const guchar value = black ? 0 : 255;
            out[0] = value;
            out[1] = value;
            out[2] = value;
            out += 3;
        }
        return true;
    }

  private:
    guchar *pixels_;
    size_t stride_;
    int32_t width_;
    std::vector<uint8_t> row_;
};

void setHotSpot(GdkPixbuf *pixbuf, const HotSpot &hot)
{
    // As libX11 reads them: each coordinate the file defines.
    if (hot.x != -1)
        gdk_pixbuf_set_option(pixbuf, "x_hot", std::to_string(hot.x).c_str());
    if (hot.y != -1)
        gdk_pixbuf_set_option(pixbuf, "y_hot", std::to_string(hot.y).c_str());
}

} // namespace

GdkPixbuf *readXbmPath(const char *path, Failure &failure)
{
    const FilterEntries *module = filterModule(failure);
    if (module == nullptr)
        return nullptr;
    FileLook look;
    if (!lookAtPath(path, look)) {
        failure = systemFailure(path, "cannot open", errno, FLT_ERR_OPEN);
        return nullptr;
    }
    if (look.folder) {
        failure = systemFailure(path, "cannot open", EISDIR, FLT_ERR_OPEN);
        return nullptr;
    }
    // Only a regular file has a length worth checking beforehand; for anything else
    // describeOpenXbm is given -1 instead of a size.
    if (look.regular && !checkXbmFileLength(path, look.bytes, failure))
        return nullptr;
    // Cleared so that a zero error after a failed hostOpen means the host kernel refused without a
    // system error, not that an older one was left over.
    clearSystemError();
    const int32_t handle = hostOpen(path, HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle < 0) {
        const int error = lastSystemError();
        const std::string why = error != 0 ? std::strerror(error) : "the host kernel refused it";
        failure = Failure{path, "cannot open: " + why, FLT_ERR_OPEN};
        return nullptr;
    }
    // No --lenient here, so a refusal offers none.
    XbmFacts facts;
    if (!describeOpenXbm(*module, handle, path, look.regular ? look.bytes : -1, LenientHint::Omit, facts, failure))
        return nullptr;

    // No alpha and 8 bits a sample give three bytes a pixel, which is the layout rowDone writes.
    GdkPixbuf *pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, facts.width, facts.height);
    if (pixbuf == nullptr) {
        // This status is the one that setPixbufError turns into
        // GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY.
        failure = Failure{path, "not enough memory", FLT_ERR_ROW_MEMORY};
        return nullptr;
    }
    PixbufReceiver receiver(pixbuf, facts.width);
    const LoadOutcome loaded = loadRows(*module, path, path, facts.width, facts.height, receiver);
    if (loaded.hostFailed || loaded.status != FLT_SUCCESS) {
        // The diagnosis reads the file the module read.
        failure = loaded.hostFailed ? loaded.failure : explainLoadFailure(path, loaded.status, LenientHint::Omit);
        g_object_unref(pixbuf);
        return nullptr;
    }
    setHotSpot(pixbuf, hotSpotOf(path));
    return pixbuf;
}

GdkPixbuf *readXbmDescriptor(int fd, Failure &failure)
{
    // On Linux, opening this link to a regular file gives a new file offset starting at 0, so a
    // descriptor left at its end by earlier writes is still read from the beginning.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    return readXbmPath(path.c_str(), failure);
}

void setPixbufError(GError **error, const Failure &failure)
{
    if (failure.status == 0) {
        // A caller's mistake, no status of the module's (a save option).
        g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_BAD_OPTION, "%s", failure.words.c_str());
        return;
    }
    const GdkPixbufError code = failure.status == FLT_ERR_ROW_MEMORY ? GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY
                                                                     : GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
    // The words go through "%s" because they can contain a path, whose percent signs must not be
    // read as formats.
    g_set_error(error, GDK_PIXBUF_ERROR, code, "%s", wordsAndStatus(failure).c_str());
}
