// SPDX-License-Identifier: MIT
// An input of grey or colour pixels (PGM, PPM, PNG): its reader gives each
// row as luminances (luminance.h) and the tone rule makes the 1-bit row of
// them (halftone.h).
#ifndef XBMTOOL_GREY_SOURCE_H
#define XBMTOOL_GREY_SOURCE_H

#include <memory>
#include <vector>

#include "xbmhost/picture/halftone.h"
#include "images/image_source.h"

class GreySource : public ImageSource {
  public:
    bool readRow(uint8_t *row, Failure &failure) override;

  protected:
    explicit GreySource(const ToneRule &tone) : tone_(tone) {}
    // Sets the tones up for luminances out of white; start() calls it.
    void startTones(uint64_t white);
    // Fills luminance (width() values) with the next row's.
    virtual bool readLuminance(uint64_t *luminance, Failure &failure) = 0;

    ToneRule tone_;
    std::unique_ptr<Halftoner> halftoner_;

  private:
    std::vector<uint64_t> luminance_;
};

#endif
