// SPDX-License-Identifier: MIT
// How encode makes black and white pixels of grey ones: by a threshold, or
// by Floyd-Steinberg error diffusion. Each reader gives a pixel's
// luminance as a fraction of white, value / white, with white its own
// (the maxval of a PGM, 1000 times it for the weighted sum of a PPM), so
// that the same picture in any format is decided the same.
#ifndef XBMHOST_HALFTONE_H
#define XBMHOST_HALFTONE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "xbmhost/picture/luminance.h"

struct ToneRule {
    // Threshold: black when the luminance is below percent (0 to 100) of
    // white, taken at the scale of 16-bit samples and rounded up to a whole
    // level there: 50 gives 32768 of 65535, the mid-grey the tool has always
    // cut at; 0 nothing, 100 everything but white. A grey of 8 or 16 bits
    // lies on a whole level, so for it the cut is exactly the percent.
    // Dither: Floyd-Steinberg, serpentine, from the luminance rounded to 16
    // bits, black when the level with the error brought to it is below half
    // of white.
    bool dither = false;
    int percent = 50;
};

// The levels dithering works at: 0 black to kLevelWhite.
constexpr uint32_t kLevelWhite = 65535;

// The pixels a reader hands over at once: a run of a row, so that no
// reader holds a luminance for every pixel of a row.
constexpr size_t kToneRun = 4096;

class Halftoner {
  public:
    // white is 1 to kCompositeWhite (luminance.h), the largest a reader
    // gives, at which values times 2 * 65535 still fit in 64 bits; width is
    // the image's. Nothing is held for the width yet: dithering's rows
    // grow as pixels arrive.
    Halftoner(const ToneRule &rule, int64_t width, uint64_t white);

    // The most that tones for a row of width pixels hold, at its largest:
    // dithering's row of levels (twice over while it grows) and its two
    // rows of error; for a threshold nothing but a small table.
    static uint64_t mostBytesHeld(const ToneRule &rule, int64_t width);

    // The threshold's decision for one pixel.
    bool black(uint64_t luminance) const;
    // The luminance at dithering's levels, rounded to the nearest (a half up).
    uint16_t level(uint64_t luminance) const;

    // A row made from its pixels in runs, left to right: startRow with the
    // row to fill (packed, most significant bit first, a set bit black,
    // padding clear), addRun for each run, finishRow once all width pixels
    // have come. Rows come top first. Dithering keeps the row's levels and
    // diffuses them in finishRow; it may throw std::bad_alloc as they grow.
    void startRow(uint8_t *row);
    void addRun(const uint64_t *luminance, size_t count);
    void finishRow();
    // The same for a row whose luminances are all at hand.
    void makeRow(const uint64_t *luminance, uint8_t *row);
    // A row from levels; for dithering only.
    void ditherLevels(const uint16_t *levels, uint8_t *row);

  private:
    void growLevels(size_t needed);

    ToneRule rule_;
    int64_t width_;
    uint64_t white_;
    uint64_t cutoff_;              // black when 65535 * luminance < cutoff_
    std::vector<uint16_t> table_;  // level of every luminance, for a small white
    std::vector<uint16_t> levels_; // the row's levels so far
    // The error carried to this row and to the next, one spare pixel each
    // side so that the edges need no tests; made when the first row is
    // whole, for the pixels it brought.
    std::vector<int32_t> errors_;
    std::vector<int32_t> nextErrors_;
    bool forward_ = true;
    uint8_t *row_ = nullptr; // the row being made
    int64_t x_ = 0;          // its next pixel
};

#endif
