// SPDX-License-Identifier: MIT
#include "pixbuf_peer.h"

#if XBM_HAVE_GDK_PIXBUF
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <string.h>
#endif

namespace interop {

#if XBM_HAVE_GDK_PIXBUF

// Decodes images through gdk-pixbuf in this process and reduces its colour pixels to a Bitmap of
// black flags. A build without the library gets the same two functions, which report the loader as
// unavailable and fail every read, so callers link either way.
bool pixbufXbmAvailable()
{
    bool found = false;
    GSList *formats = gdk_pixbuf_get_formats();
    for (GSList *item = formats; item != nullptr; item = item->next) {
        gchar *name = gdk_pixbuf_format_get_name(static_cast<GdkPixbufFormat *>(item->data));
        if (name != nullptr && strcmp(name, "xbm") == 0)
            found = true;
        g_free(name);
    }
    // The caller owns the list but gdk-pixbuf owns the formats in it, so only the list is freed.
    g_slist_free(formats);
    return found;
}

bool readWithPixbuf(const std::string &path, Bitmap *image, std::string *error)
{
    GError *failure = nullptr;
    GdkPixbuf *pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &failure);
    if (pixbuf == nullptr) {
        *error = failure != nullptr ? failure->message : "gdk_pixbuf_new_from_file failed";
        if (failure != nullptr)
            g_error_free(failure);
        return false;
    }
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar *pixels = gdk_pixbuf_read_pixels(pixbuf);
    bool ok = gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 && channels >= 3;
    *image = blankBitmap(width, height);
    for (int y = 0; ok && y < height; ++y) {
        for (int x = 0; ok && x < width; ++x) {
            // Rows lie stride bytes apart, which can be more than width * channels because of
            // padding. With stride 12 and 3 channels, pixel (2, 1) starts at byte 12 + 6 = 18.
            const guchar *p = pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * channels;
            if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
                image->black[static_cast<size_t>(y) * width + x] = 1;
            } else if (!(p[0] == 255 && p[1] == 255 && p[2] == 255)) {
                *error =
                    "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is neither black nor white";
                ok = false;
            }
        }
    }
    // A bad pixel has already set its own message; this one is for the layout check, which skips
    // the loops without a text. It shows only if the caller passed an empty string.
    if (!ok && error->empty())
        *error = "unexpected pixel layout";
    g_object_unref(pixbuf);
    return ok;
}

#else

bool pixbufXbmAvailable()
{
    return false;
}

bool readWithPixbuf(const std::string &, Bitmap *, std::string *error)
{
    *error = "built without gdk-pixbuf";
    return false;
}

#endif

} // namespace interop
