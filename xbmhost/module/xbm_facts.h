// SPDX-License-Identifier: MIT
// What fltInfo says of an XBM file, once checked as every host checks it
// before anything is allocated for the image.
#ifndef XBMHOST_XBM_FACTS_H
#define XBMHOST_XBM_FACTS_H

#include <cstdint>
#include <string>

#include "xbmhost/module/filter_entries.h"
#include "xbmhost/refusals/diagnosis.h"
#include "xbmhost/refusals/failure.h"

struct XbmFacts {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    uint32_t uncompressedSize = 0;
};

// Asks fltInfo about the file open as handle (a host kernel handle, which
// this closes before anything else reads the file), whose text is at path
// and fileBytes long. A refusal is explained
// from the text at path, with hint; then a zero or negative size, and more
// pixels than fileBytes can hold, are refused. Failures name path.
bool describeOpenXbm(const FilterEntries &module, int32_t handle, const std::string &path, int64_t fileBytes,
                     LenientHint hint, XbmFacts &facts, Failure &failure);

#endif
