// SPDX-License-Identifier: MIT
#include "xbmhost/picture/luminance.h"

// Reduces red, green and blue samples to one weighted sum, left undivided so that no rounding
// loses precision.
uint64_t weightedLuminance(uint32_t red, uint32_t green, uint32_t blue)
{
    return kRedWeight * red + kGreenWeight * green + kBlueWeight * blue;
}

uint64_t compositeLuminance(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    // White's share. Alpha 0 yields kCompositeWhite; alpha above kFullSample would wrap.
    const uint64_t clear = kFullSample * (kFullSample - alpha);
    return kRedWeight * (red * static_cast<uint64_t>(alpha) + clear) +
           kGreenWeight * (green * static_cast<uint64_t>(alpha) + clear) +
           kBlueWeight * (blue * static_cast<uint64_t>(alpha) + clear);
}
