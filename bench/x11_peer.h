// SPDX-License-Identifier: MIT
// libX11's XBM reader and writer, the references the module is timed
// against.
#ifndef BENCH_X11_PEER_H
#define BENCH_X11_PEER_H

#include <cstdint>
#include <string>
#include <vector>

#include "inputs.h"

namespace bench {

struct X11ReadOutcome {
    int status = -1; // BitmapSuccess is 0
    unsigned width = 0;
    unsigned height = 0;
    uint64_t checksum = 0; // foldRow over the rows turned most significant bit first
};

// XReadBitmapFileData needs no display. withChecksum off: only the read
// and the release of its data are timed.
X11ReadOutcome x11ReadBitmapFile(const std::string &path, bool withChecksum);

// XWriteBitmapFile reads the bitmap back from an X server. When no display
// can be opened the writer falls back to printing libX11's exact text with
// the same stdio calls, without the server round trip.
class X11Writer {
public:
    X11Writer();
    ~X11Writer();
    X11Writer(const X11Writer &) = delete;
    X11Writer &operator=(const X11Writer &) = delete;

    bool hasDisplay() const { return display_ != nullptr; }
    // Puts the image into a server pixmap (or keeps it for the fallback);
    // rows come from the seed's generator in bands, so the client holds no
    // copy of its own.
    void prepare(int32_t width, int32_t height, uint64_t seed);
    // 0 (BitmapSuccess) on success.
    int write(const std::string &path);

private:
    void *display_ = nullptr;
    unsigned long pixmap_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint8_t> fallbackData_; // XBM bit order, as libX11 formats it
};

// The fallback: the text XWriteBitmapFile prints, through stdio, from a
// whole-image copy in XBM bit order (data), as libX11 prints it from the
// copy XGetImage and its formatter make.
int writeLikeLibX11(const std::string &path, int32_t width, int32_t height, const std::vector<uint8_t> &data);

} // namespace bench

#endif
