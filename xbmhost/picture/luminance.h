// SPDX-License-Identifier: MIT
// A pixel's luminance, in integers: the grey value, or for colour the
// Rec. 601 weights that netpbm's ppmtopgm uses (0.299 R + 0.587 G +
// 0.114 B). The weights add up to kWeightSum, so that a grey given as RGB
// keeps its own value.
#ifndef XBMHOST_LUMINANCE_H
#define XBMHOST_LUMINANCE_H

#include <cstdint>

constexpr uint64_t kRedWeight = 299;
constexpr uint64_t kGreenWeight = 587;
constexpr uint64_t kBlueWeight = 114;
constexpr uint64_t kWeightSum = kRedWeight + kGreenWeight + kBlueWeight;

// The weighted sum of samples of 0 to maxval: white is kWeightSum * maxval.
uint64_t weightedLuminance(uint32_t red, uint32_t green, uint32_t blue);

// 16-bit samples composited on white by a 16-bit alpha, each channel
// channel * alpha + 65535 * (65535 - alpha), then weighted: white is
// kCompositeWhite.
constexpr uint64_t kFullSample = 65535;
constexpr uint64_t kCompositeWhite = kWeightSum * kFullSample * kFullSample;
uint64_t compositeLuminance(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);

#endif
