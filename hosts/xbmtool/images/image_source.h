// SPDX-License-Identifier: MIT
// An input image read row by row as 1-bit rows: most significant bit first,
// a set bit black, the padding bits of the last byte clear.
#ifndef XBMTOOL_IMAGE_SOURCE_H
#define XBMTOOL_IMAGE_SOURCE_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "xbmhost/refusals/failure.h"
#include "xbmhost/picture/halftone.h"

class ImageSource {
  public:
    virtual ~ImageSource() = default;

    int64_t width() const
    {
        return width_;
    }
    int64_t height() const
    {
        return height_;
    }
    // The fewest file bytes that could hold the declared pixels.
    virtual uint64_t leastBytesToHold() const = 0;
    // The most memory that reading takes at once, at its largest: what the
    // reader, its library and the tones hold, beside the row it fills.
    // Known from the header, before anything is allocated for the image.
    virtual uint64_t mostBytesHeld() const = 0;
    // Allocates what reading needs; call only once the size has been checked.
    virtual bool start(Failure &failure) = 0;
    // Fills row (packedRowBytes(width()) bytes) with the next row, top first.
    virtual bool readRow(uint8_t *row, Failure &failure) = 0;

  protected:
    int64_t width_ = 0;
    int64_t height_ = 0;
};

// Opens IN (a path, or "-" for standard input) and reads its header: PBM
// (P1 or P4), PGM (P2 or P5), PPM (P3 or P6) or PNG, told apart by their
// opening bytes. The input is read once from start to end, so a pipe serves
// as well as a file. Grey and colour pixels are made 1-bit by tone; a PBM's
// are kept, but for a threshold of 0, which nothing is below.
std::unique_ptr<ImageSource> openImageSource(const std::string &operand, const ToneRule &tone,
                                             Failure &failure);

// name is the input's name in failures.
std::unique_ptr<ImageSource> openPbmSource(const std::string &name, FILE *file, Failure &failure);
std::unique_ptr<ImageSource> openPngSource(const std::string &name, FILE *file, const ToneRule &tone,
                                           Failure &failure);
// PGM and PPM, plain and raw, of any maxval up to 65535.
std::unique_ptr<ImageSource> openPnmSource(const std::string &name, FILE *file, const ToneRule &tone,
                                           Failure &failure);

#endif
