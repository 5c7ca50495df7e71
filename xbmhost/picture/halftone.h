// SPDX-License-Identifier: MIT
// How encode makes black and white pixels of grey ones: by a threshold, or
// by Floyd-Steinberg error diffusion. Each reader gives a pixel's
// luminance as a fraction of white, value / white, with white its own
// (the maxval of a PGM, 1000 times it for the weighted sum of a PPM), so
// that the same picture in any format is decided the same.
#ifndef XBMHOST_HALFTONE_H
#define XBMHOST_HALFTONE_H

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

class Halftoner {
  public:
    // white is 1 to kCompositeWhite (luminance.h), the largest a reader
    // gives, at which values times 2 * 65535 still fit in 64 bits; width is
    // the image's.
    Halftoner(const ToneRule &rule, int64_t width, uint64_t white);

    // The threshold's decision for one pixel.
    bool black(uint64_t luminance) const;
    // The luminance at dithering's levels, rounded to the nearest (a half up).
    uint16_t level(uint64_t luminance) const;

    // Makes the next row (packed, most significant bit first, a set bit
    // black, padding clear) of width luminances; rows come top first.
    void makeRow(const uint64_t *luminance, uint8_t *row);
    // The same from levels; for dithering only.
    void ditherLevels(const uint16_t *levels, uint8_t *row);

  private:
    ToneRule rule_;
    int64_t width_;
    uint64_t white_;
    uint64_t cutoff_;              // black when 65535 * luminance < cutoff_
    std::vector<uint16_t> table_;  // level of every luminance, for a small white
    std::vector<uint16_t> levels_; // a row's levels
    // The error carried to this row and to the next, one spare pixel each
    // side so that the edges need no tests.
    std::vector<int32_t> errors_;
    std::vector<int32_t> nextErrors_;
    bool forward_ = true;
};

#endif
