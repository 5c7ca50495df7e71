// SPDX-License-Identifier: MIT
// The checks every image passes before anything is allocated for it: a
// usable size, and no more pixels than its file could possibly hold.
#ifndef XBMHOST_IMAGE_LIMITS_H
#define XBMHOST_IMAGE_LIMITS_H

#include <cstdint>
#include <string>

#include "xbmhost/refusals/failure.h"

// Bytes in a row of width pixels at 1 bit per pixel; width must be >= 0.
int64_t packedRowBytes(int64_t width);

// Refuses a zero or negative width or height.
bool checkPositiveSize(const std::string &file, int64_t width, int64_t height, Failure &failure);

// Refuses an image whose pixels need at least leastBytes of file while the
// file has only fileBytes.
bool checkFileCanHold(const std::string &file, int64_t width, int64_t height, uint64_t leastBytes,
                      int64_t fileBytes, Failure &failure);

// The most memory a host spends on reading one image: its reader's
// buffers and its library's, the tones' and the row it serves the module.
// An image that would need more is refused before anything is allocated
// for it. Rows are read one at a time, so what counts is mostly the width:
// 1 GiB reads any image of a sensible size many times over (a row of
// 8000 pixels takes under 1 MiB whatever its format) and keeps a hostile
// header within a small machine's memory.
constexpr uint64_t kImageMemoryLimit = uint64_t{1} << 30;

// Refuses an image whose reading would hold more than kImageMemoryLimit
// bytes.
bool checkMemoryLimit(const std::string &file, int64_t width, int64_t height, uint64_t bytes,
                      Failure &failure);

// Refuses an image whose XBM text could not be read back: the host's file
// positions are signed 32-bit.
bool checkFitsXbm(const std::string &file, int64_t width, int64_t height, Failure &failure);

// The longest XBM file that the module can read, for the same reason.
constexpr int64_t kXbmLongestFile = INT32_MAX;

// Refuses an XBM file of more than kXbmLongestFile bytes; bytes < 0 stands
// for a stream known only to be longer.
bool checkXbmFileLength(const std::string &file, int64_t bytes, Failure &failure);

#endif
