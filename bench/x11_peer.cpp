// SPDX-License-Identifier: MIT
#include "x11_peer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace bench {
namespace {

// Reads and writes XBM files through libX11, with a stdio writer standing in when no X display
// opens. Generated rows have the leftmost pixel in the high bit while XBM has it in the low bit,
// so bytes are mirrored for the read checksum and for the fallback's data. X11Writer picks its
// path once, in the constructor, and prepare must put an image in place before write is called.
uint8_t reversed(uint8_t value)
{
    uint8_t out = 0;
    // Bit 0 moves to bit 7 and so on: 0x16 becomes 0x68.
    for (int bit = 0; bit < 8; ++bit)
        if (value & (1u << bit))
            out = static_cast<uint8_t>(out | (0x80u >> bit));
    return out;
}

Display *asDisplay(void *display)
{
    return static_cast<Display *>(display);
}

constexpr int32_t kBandRows = 64;

} // namespace

X11ReadOutcome x11ReadBitmapFile(const std::string &path, bool withChecksum)
{
    X11ReadOutcome outcome;
    unsigned char *data = nullptr;
    int xHot = 0;
    int yHot = 0;
    outcome.status = XReadBitmapFileData(path.c_str(), &outcome.width, &outcome.height, &data, &xHot, &yHot);
    // The checksum stays 0 when the read failed or none was asked for.
    if (outcome.status == BitmapSuccess && withChecksum) {
        const int32_t rowBytes = static_cast<int32_t>((outcome.width + 7) / 8);
        std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
        for (unsigned y = 0; y < outcome.height; ++y) {
            for (int32_t i = 0; i < rowBytes; ++i)
                row[static_cast<size_t>(i)] = reversed(data[static_cast<size_t>(y) * rowBytes + i]);
            outcome.checksum = foldRow(outcome.checksum, row.data(), rowBytes);
        }
    }
    // Xlib allocated the data, so XFree must release it; it is still null if the read gave none.
    if (data != nullptr)
        XFree(data);
    return outcome;
}

X11Writer::X11Writer() : display_(XOpenDisplay(nullptr)) {}

X11Writer::~X11Writer()
{
    if (display_ == nullptr)
        return;
    // The pixmap has to go while the connection it belongs to is still open.
    if (pixmap_ != 0)
        XFreePixmap(asDisplay(display_), pixmap_);
    XCloseDisplay(asDisplay(display_));
}

void X11Writer::prepare(int32_t width, int32_t height, uint64_t seed)
{
    width_ = width;
    height_ = height;
    const int32_t rowBytes = (width + 7) / 8;
    if (display_ == nullptr) {
        fallbackData_.assign(static_cast<size_t>(rowBytes) * static_cast<size_t>(height), 0);
        for (int32_t y = 0; y < height; ++y) {
            uint8_t *row = fallbackData_.data() + static_cast<size_t>(y) * rowBytes;
            fillRow(seed, y, row, rowBytes);
            for (int32_t i = 0; i < rowBytes; ++i)
                row[i] = reversed(row[i]);
        }
        return;
    }
    Display *display = asDisplay(display_);
    // A repeated prepare replaces the earlier pixmap instead of leaking it.
    if (pixmap_ != 0)
        XFreePixmap(display, pixmap_);
    pixmap_ = XCreatePixmap(display, DefaultRootWindow(display), static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 1);
    GC gc = XCreateGC(display, pixmap_, 0, nullptr);
    // A new GC has foreground 0 and background 1, which would draw the XYBitmap image inverted.
    XSetForeground(display, gc, 1);
    XSetBackground(display, gc, 0);

    std::vector<uint8_t> band(static_cast<size_t>(rowBytes) * kBandRows);
    for (int32_t y = 0; y < height; y += kBandRows) {
        // The last band may be shorter: a height of 100 gives 64 rows, then 36.
        const int32_t rows = height - y < kBandRows ? height - y : kBandRows;
        for (int32_t r = 0; r < rows; ++r)
            fillRow(seed, y + r, band.data() + static_cast<size_t>(r) * rowBytes, rowBytes);
        XImage *image = XCreateImage(display, DefaultVisual(display, DefaultScreen(display)), 1, XYBitmap, 0,
                                     reinterpret_cast<char *>(band.data()), static_cast<unsigned>(width),
                                     static_cast<unsigned>(rows), 8, rowBytes);
        // XCreateImage takes both orders from the display, so they are set to match the generated
        // rows, and XInitImage then checks the image and sets it up again for them.
        image->bitmap_bit_order = MSBFirst;
        image->byte_order = MSBFirst;
        XInitImage(image);
        XPutImage(display, pixmap_, gc, image, 0, 0, 0, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(rows));
        // XDestroyImage would otherwise free the vector's memory.
        image->data = nullptr; // the band is ours
        XDestroyImage(image);
        XSync(display, False);
    }
    XFreeGC(display, gc);
    // Waits for the server, so no work of prepare is left to run during a later write.
    XSync(display, False);
}

int X11Writer::write(const std::string &path)
{
    if (display_ == nullptr)
        return writeLikeLibX11(path, width_, height_, fallbackData_);
    // A hot spot of -1, -1 leaves out the hot spot lines, which the fallback does not print
    // either.
    return XWriteBitmapFile(asDisplay(display_), path.c_str(), pixmap_, static_cast<unsigned>(width_),
                            static_cast<unsigned>(height_), -1, -1);
}

int writeLikeLibX11(const std::string &path, int32_t width, int32_t height, const std::vector<uint8_t> &data)
{
    FILE *stream = std::fopen(path.c_str(), "w");
    if (stream == nullptr)
        return BitmapOpenFailed;
    // Directories are dropped but the extension stays: out/a.xbm gives a.xbm_width.
    const char *slash = std::strrchr(path.c_str(), '/');
    const char *name = slash != nullptr ? slash + 1 : path.c_str();
    std::fprintf(stream, "#define %s_width %d\n", name, width);
    std::fprintf(stream, "#define %s_height %d\n", name, height);
    std::fprintf(stream, "static unsigned char %s_bits[] = {", name);
    const size_t size = data.size();
    for (size_t byte = 0; byte < size; ++byte) {
        // Twelve values go on a line; the comma is printed before each value but the first, so
        // none trails the last.
        if (byte == 0)
            std::fprintf(stream, "\n   ");
        else if (byte % 12 == 0)
            std::fprintf(stream, ",\n   ");
        else
            std::fprintf(stream, ", ");
        std::fprintf(stream, "0x%02x", data[byte]);
    }
    std::fprintf(stream, "};\n");
    // Closing flushes the remaining text, so a failure at that point is reported as well.
    return std::fclose(stream) == 0 ? BitmapSuccess : BitmapOpenFailed;
}

} // namespace bench
