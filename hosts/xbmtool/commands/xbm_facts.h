// SPDX-License-Identifier: MIT
// What fltInfo says about an XBM file, once the tool has checked that the
// image is usable.
#ifndef XBMTOOL_XBM_FACTS_H
#define XBMTOOL_XBM_FACTS_H

#include <cstdint>
#include <string>

#include "commands/filter_module.h"
#include "xbmhost/refusals/failure.h"
#include "output/input_spool.h"

struct XbmFacts {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    uint32_t uncompressedSize = 0;
};

// Opens path through the host kernel, asks fltInfo about it, and refuses a
// zero or negative size and more pixels than the file's bytes can hold. A
// folder, and a file longer than the module's file positions reach, are
// refused before the module is asked.
bool describeXbm(const FilterModule &module, const std::string &path, XbmFacts &facts, Failure &failure);
// The same for a file that has been looked at already.
bool describeXbm(const FilterModule &module, const std::string &path, const InputLook &look, XbmFacts &facts,
                 Failure &failure);

#endif
