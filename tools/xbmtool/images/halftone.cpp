// SPDX-License-Identifier: MIT
#include "images/halftone.h"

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

} // namespace

Halftoner::Halftoner(const ToneRule &rule, int64_t width, uint64_t white)
    : rule_(rule), width_(width), white_(white),
      cutoff_((static_cast<uint64_t>(rule.percent) * kLevelWhite + 99) / 100 * white)
{
    if (!rule_.dither)
        return;
    if (white_ <= kTabledWhite) {
        table_.resize(white_ + 1);
        for (uint64_t value = 0; value <= white_; ++value)
            table_[value] = nearestLevel(value, white_);
    }
    levels_.resize(static_cast<size_t>(width_));
    errors_.assign(static_cast<size_t>(width_) + 2, 0);
    nextErrors_.assign(static_cast<size_t>(width_) + 2, 0);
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

void Halftoner::makeRow(const uint64_t *luminance, uint8_t *row)
{
    if (rule_.dither) {
        for (int64_t x = 0; x < width_; ++x)
            levels_[static_cast<size_t>(x)] = level(luminance[x]);
        ditherLevels(levels_.data(), row);
        return;
    }
    std::memset(row, 0, static_cast<size_t>((width_ + 7) / 8));
    for (int64_t x = 0; x < width_; ++x) {
        if (kLevelWhite * luminance[x] < cutoff_)
            row[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    }
}

void Halftoner::ditherLevels(const uint16_t *levels, uint8_t *row)
{
    std::memset(row, 0, static_cast<size_t>((width_ + 7) / 8));
    std::fill(nextErrors_.begin(), nextErrors_.end(), 0);
    // Rows run left to right and right to left in turn, as pamditherbw's
    // and ImageMagick's do, so that the error drifts neither way. Pixel x's
    // error is at x + 1: the spare ends take what falls off the row.
    const int64_t step = forward_ ? 1 : -1;
    int64_t x = forward_ ? 0 : width_ - 1;
    const auto at = [](std::vector<int32_t> &errors, int64_t position) -> int32_t & {
        return errors[static_cast<size_t>(position + 1)];
    };
    for (int64_t i = 0; i < width_; ++i, x += step) {
        const int32_t sum = static_cast<int32_t>(levels[x]) + at(errors_, x);
        // White from half of white up: 2 * sum >= 65535.
        const bool white = sum >= static_cast<int32_t>(kLevelWhite / 2 + 1);
        if (!white)
            row[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
        const int32_t error = sum - (white ? static_cast<int32_t>(kLevelWhite) : 0);
        // 7/16 ahead, 3/16 behind below, 5/16 below, the rest (about 1/16)
        // ahead below: the parts add up to the error, so none is lost.
        const int32_t ahead = (error * 7) >> 4;
        const int32_t behindBelow = (error * 3) >> 4;
        const int32_t below = (error * 5) >> 4;
        at(errors_, x + step) += ahead;
        at(nextErrors_, x - step) += behindBelow;
        at(nextErrors_, x) += below;
        at(nextErrors_, x + step) += error - ahead - behindBelow - below;
    }
    std::swap(errors_, nextErrors_);
    forward_ = !forward_;
}
