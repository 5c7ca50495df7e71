// SPDX-License-Identifier: MIT
#include "xbmhost/picture/halftone.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Whites up to this get a table of levels, so that a PGM of up to 16 bits
// is dithered without a division per pixel.
constexpr uint64_t kTabledWhite = 65535;

uint16_t nearestLevel(uint64_t luminance, uint64_t white)
{
    return static_cast<uint16_t>((2 * luminance * kLevelWhite + white) / (2 * white));
}

// One row in the direction of step. errors holds each pixel's error from
// the row above, at indices -1 to width, the spare ends taking what falls
// off the row; next gets this row's for the row below, each written once.
// The errors passed along the row ride in registers, not in memory.
template <int step>
void diffuseRow(const uint16_t *levels, int64_t width, const int32_t *errors, int32_t *next, uint8_t *row)
{
    constexpr int32_t kWhite = static_cast<int32_t>(kLevelWhite);
    int64_t x = step > 0 ? 0 : width - 1;
    int32_t carried = 0;   // to this pixel from the one before it
    int32_t belowLast = 0; // to the next row, under the pixel before
    int32_t belowThis = 0; // to the next row, under this pixel
    for (int64_t i = 0; i < width; ++i, x += step) {
        const int32_t sum = static_cast<int32_t>(levels[x]) + errors[x] + carried;
        // White from half of white up: 2 * sum >= 65535.
        const bool white = sum > kWhite / 2;
        row[x / 8] |= static_cast<uint8_t>((white ? 0u : 0x80u) >> (x % 8));
        const int32_t error = sum - (white ? kWhite : 0);
        // 7/16 ahead, 3/16 behind below, 5/16 below, the rest (about 1/16)
        // ahead below: the parts add up to the error, so none is lost.
        const int32_t ahead = (error * 7) >> 4;
        const int32_t behindBelow = (error * 3) >> 4;
        const int32_t below = (error * 5) >> 4;
        next[x - step] = belowLast + behindBelow;
        belowLast = belowThis + below;
        belowThis = error - ahead - behindBelow - below;
        carried = ahead;
    }
    next[x - step] = belowLast;
    next[x] = belowThis;
}

} // namespace

Halftoner::Halftoner(const ToneRule &rule, int64_t width, uint64_t white)
    : rule_(rule), width_(width), white_(white),
      cutoff_((static_cast<uint64_t>(rule.percent) * kLevelWhite + 99) / 100 * white)
{
    if (rule_.dither && white_ <= kTabledWhite) {
        table_.resize(white_ + 1);
        for (uint64_t value = 0; value <= white_; ++value)
            table_[value] = nearestLevel(value, white_);
    }
}

uint64_t Halftoner::mostBytesHeld(const ToneRule &rule, int64_t width)
{
    if (!rule.dither)
        return 0;
    const uint64_t pixels = static_cast<uint64_t>(width);
    // Growing, the levels are held twice for a moment: the old and the new.
    return (kTabledWhite + 1) * sizeof(uint16_t) + 2 * pixels * sizeof(uint16_t) +
           2 * (pixels + 2) * sizeof(int32_t);
}

bool Halftoner::black(uint64_t luminance) const
{
    return kLevelWhite * luminance < cutoff_;
}

uint16_t Halftoner::level(uint64_t luminance) const
{
    if (!table_.empty())
        return table_[luminance];
    return nearestLevel(luminance, white_);
}

void Halftoner::startRow(uint8_t *row)
{
    row_ = row;
    x_ = 0;
    levels_.clear();
    if (!rule_.dither)
        std::memset(row, 0, static_cast<size_t>((width_ + 7) / 8));
}

void Halftoner::growLevels(size_t needed)
{
    if (needed <= levels_.capacity())
        return;
    // Doubling, so that a row costs a few copies, but never past the
    // width: what is held is what the pixels that came need.
    const size_t width = static_cast<size_t>(width_);
    const size_t doubled = std::max({needed, 2 * levels_.capacity(), kToneRun});
    levels_.reserve(std::max(needed, std::min(doubled, width)));
}

void Halftoner::addRun(const uint64_t *luminance, size_t count)
{
    if (rule_.dither) {
        const size_t at = levels_.size();
        growLevels(at + count);
        levels_.resize(at + count);
        uint16_t *levels = levels_.data() + at;
        if (!table_.empty()) {
            for (size_t i = 0; i < count; ++i)
                levels[i] = table_[luminance[i]];
        } else {
            for (size_t i = 0; i < count; ++i)
                levels[i] = nearestLevel(luminance[i], white_);
        }
        return;
    }
    for (size_t i = 0; i < count; ++i, ++x_) {
        if (kLevelWhite * luminance[i] < cutoff_)
            row_[x_ / 8] |= static_cast<uint8_t>(0x80u >> (x_ % 8));
    }
}

void Halftoner::finishRow()
{
    if (rule_.dither)
        ditherLevels(levels_.data(), row_);
    row_ = nullptr;
}

void Halftoner::makeRow(const uint64_t *luminance, uint8_t *row)
{
    startRow(row);
    for (int64_t x = 0; x < width_; x += static_cast<int64_t>(kToneRun))
        addRun(luminance + x, static_cast<size_t>(std::min<int64_t>(width_ - x, kToneRun)));
    finishRow();
}

void Halftoner::ditherLevels(const uint16_t *levels, uint8_t *row)
{
    // The rows of error are made once a whole row has come.
    if (errors_.empty()) {
        errors_.assign(static_cast<size_t>(width_) + 2, 0);
        nextErrors_.assign(static_cast<size_t>(width_) + 2, 0);
    }
    std::memset(row, 0, static_cast<size_t>((width_ + 7) / 8));
    // Rows run left to right and right to left in turn, as pamditherbw's
    // and ImageMagick's do, so that the error drifts neither way.
    if (forward_)
        diffuseRow<1>(levels, width_, errors_.data() + 1, nextErrors_.data() + 1, row);
    else
        diffuseRow<-1>(levels, width_, errors_.data() + 1, nextErrors_.data() + 1, row);
    std::swap(errors_, nextErrors_);
    forward_ = !forward_;
}
