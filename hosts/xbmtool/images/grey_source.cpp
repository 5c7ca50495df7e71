// SPDX-License-Identifier: MIT
#include "images/grey_source.h"

void GreySource::startTones(uint64_t white)
{
    halftoner_ = std::make_unique<Halftoner>(tone_, width_, white);
    luminance_.resize(static_cast<size_t>(width_));
}

bool GreySource::readRow(uint8_t *row, Failure &failure)
{
    if (!readLuminance(luminance_.data(), failure))
        return false;
    halftoner_->makeRow(luminance_.data(), row);
    return true;
}
