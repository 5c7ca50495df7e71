// SPDX-License-Identifier: MIT
// The built module as the hosts load it (xbmhost/module), files reached
// through the POSIX host kernel (libhostkernel): what it delivers turned
// into Bitmaps, colours read from the palette the load set up.
#ifndef INTEROP_MODULE_HOST_H
#define INTEROP_MODULE_HOST_H

#include <stdint.h>

#include <string>

#include "bitmap.h"

namespace interop {

struct LoadResult {
    int32_t infoStatus = 0; // fltInfo's, or the hosts' refusal of the size it gave
    int32_t loadStatus = 0;
    int32_t infoWidth = 0;
    int32_t infoHeight = 0;
    Bitmap image;
    // What went wrong in words: why fltInfo's answer was refused, or a fault
    // of the host protocol (row order, palette); "" when none.
    std::string problem;
};

// Empty when the module could be loaded, otherwise why not.
std::string moduleLoadError();

// fltInfo on the opened file, checked as every host checks it
// (describeOpenXbm), then fltLoad into a descriptor of that size.
LoadResult loadWithModule(const std::string &path);

struct SaveResult {
    int32_t status = 0;
    // A fault of the host protocol (rows asked for out of order, or fewer
    // than the height), "" when none.
    std::string problem;
};

// fltSave of image to path through saveRows; the rows are image's own, a
// set bit black, nothing complemented.
SaveResult saveWithModule(const std::string &path, const Bitmap &image);

} // namespace interop

#endif
