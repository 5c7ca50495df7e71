// SPDX-License-Identifier: MIT
#include "images/grey_source.h"

// Turns luminances into 1-bit rows; startTones must run before the first readRow, which uses the
// halftoner it makes.
void GreySource::startTones(uint64_t white)
{
    halftoner_ = std::make_unique<Halftoner>(tone_, width_, white);
}

bool GreySource::readRow(uint8_t *row, Failure &failure)
{
    halftoner_->startRow(row);
    if (!readLuminance(failure))
        return false;
    halftoner_->finishRow();
    return true;
}
