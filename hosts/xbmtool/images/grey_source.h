// SPDX-License-Identifier: MIT
// An input of grey or colour pixels (PGM, PPM, PNG): its reader gives each
// row's luminances (luminance.h) in runs, left to right, and the tone rule
// makes the 1-bit row of them (halftone.h). No luminance is held for a
// whole row.
#ifndef XBMTOOL_GREY_SOURCE_H
#define XBMTOOL_GREY_SOURCE_H

#include <memory>

#include "xbmhost/picture/halftone.h"
#include "images/image_source.h"

class GreySource : public ImageSource {
  public:
    bool readRow(uint8_t *row, Failure &failure) override;

  protected:
    explicit GreySource(const ToneRule &tone) : tone_(tone) {}
    // Sets the tones up for luminances out of white; start() calls it.
    void startTones(uint64_t white);
    // What the tones hold at most, for mostBytesHeld().
    uint64_t tonesBytesHeld() const
    {
        return Halftoner::mostBytesHeld(tone_, width_);
    }
    // Reads the next row: its width() luminances, handed to addRun in
    // runs of at most kToneRun, left to right.
    virtual bool readLuminance(Failure &failure) = 0;
    void addRun(const uint64_t *luminance, size_t count)
    {
        halftoner_->addRun(luminance, count);
    }

    ToneRule tone_;
    std::unique_ptr<Halftoner> halftoner_;
    uint64_t run_[kToneRun] = {}; // room for a run's luminances
};

#endif
