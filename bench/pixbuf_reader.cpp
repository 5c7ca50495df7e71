// SPDX-License-Identifier: MIT
// gdk_pixbuf_new_from_file on one file, with whichever loader the
// loaders.cache in GDK_PIXBUF_MODULE_FILE lists (bench/toolkit_loads.h):
//
//   xbm_bench_pixbuf time FILE COUNT   COUNT loads, each one's seconds
//   xbm_bench_pixbuf peak FILE         the resident growth of one load
//   xbm_bench_pixbuf floor W H COUNT   COUNT times a new W x H RGB pixbuf
//                                      with every byte written once: the
//                                      least a loader into it can take
//
// Both report the first image's checksum and the loader's description.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "inputs.h"
#include "toolkit_child.h"

namespace {

GdkPixbuf *load(const char *path)
{
    GError *error = nullptr;
    GdkPixbuf *pixbuf = gdk_pixbuf_new_from_file(path, &error);
    if (pixbuf == nullptr) {
        std::fprintf(stderr, "xbm_bench_pixbuf: %s: %s\n", path,
                     error != nullptr ? error->message : "no image");
        g_clear_error(&error);
    }
    return pixbuf;
}

// The pixbuf's black pixels as packed rows, folded as the generator's are.
void report(const char *path, GdkPixbuf *pixbuf)
{
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar *pixels = gdk_pixbuf_read_pixels(pixbuf);
    const int32_t rowBytes = (width + 7) / 8;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    uint64_t checksum = 0;
    for (int y = 0; y < height; ++y) {
        std::memset(row.data(), 0, row.size());
        const guchar *pixel = pixels + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x, pixel += channels) {
            if (pixel[0] < 128)
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        checksum = bench::foldRow(checksum, row.data(), rowBytes);
    }
    GdkPixbufFormat *format = gdk_pixbuf_get_file_info(path, nullptr, nullptr);
    gchar *description = format != nullptr ? gdk_pixbuf_format_get_description(format) : nullptr;
    bench::reportImage(description != nullptr ? description : "unknown", width, height, checksum);
    g_free(description);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "time") == 0) {
        const long count = std::strtol(argv[3], nullptr, 10);
        for (long i = 0; i < count; ++i) {
            const auto start = std::chrono::steady_clock::now();
            GdkPixbuf *pixbuf = load(argv[2]);
            const double seconds = bench::secondsSince(start);
            if (pixbuf == nullptr)
                return 1;
            if (i == 0)
                report(argv[2], pixbuf);
            std::printf("seconds %.9f\n", seconds);
            g_object_unref(pixbuf);
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "peak") == 0) {
        const long before = bench::statusKiB("VmRSS");
        if (!bench::resetPeak()) {
            std::fprintf(stderr, "xbm_bench_pixbuf: cannot reset the peak (/proc/self/clear_refs)\n");
            return 1;
        }
        GdkPixbuf *pixbuf = load(argv[2]);
        const long peak = bench::statusKiB("VmHWM");
        if (pixbuf == nullptr)
            return 1;
        report(argv[2], pixbuf);
        std::printf("image_bytes %llu\ngrowth_kib %ld\n",
                    static_cast<unsigned long long>(gdk_pixbuf_get_byte_length(pixbuf)), peak - before);
        g_object_unref(pixbuf);
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "floor") == 0) {
        const int width = static_cast<int>(std::strtol(argv[2], nullptr, 10));
        const int height = static_cast<int>(std::strtol(argv[3], nullptr, 10));
        const long count = std::strtol(argv[4], nullptr, 10);
        for (long i = 0; i < count; ++i) {
            const auto start = std::chrono::steady_clock::now();
            GdkPixbuf *pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
            if (pixbuf == nullptr)
                return 1;
            std::memset(gdk_pixbuf_get_pixels(pixbuf), 0xff, gdk_pixbuf_get_byte_length(pixbuf));
            const double seconds = bench::secondsSince(start);
            std::printf("seconds %.9f\n", seconds);
            g_object_unref(pixbuf);
        }
        return 0;
    }
    std::fprintf(stderr, "usage: xbm_bench_pixbuf time FILE COUNT | peak FILE | floor W H COUNT\n");
    return 2;
}
