// SPDX-License-Identifier: MIT
// A small host for the built module: it dlopens libxbmflt, reaches files
// through the POSIX host kernel (libhostkernel) and turns what the module
// delivers into Bitmaps, reading colours from the palette the load set up.
#ifndef INTEROP_MODULE_HOST_H
#define INTEROP_MODULE_HOST_H

#include <stdint.h>

#include <string>

#include "bitmap.h"

namespace interop {

struct LoadResult {
    int32_t infoStatus = 0;
    int32_t loadStatus = 0;
    int32_t infoWidth = 0;
    int32_t infoHeight = 0;
    Bitmap image;
    std::string problem; // a fault of the host protocol (row order, palette), "" when none
};

// Empty when the module could be loaded, otherwise why not.
std::string moduleLoadError();

// fltInfo on the opened file, then fltLoad into a descriptor sized from
// what fltInfo reported.
LoadResult loadWithModule(const std::string &path);

// fltSave of image to path; the prepared copy is image itself, a set bit
// black.
int32_t saveWithModule(const std::string &path, const Bitmap &image);

} // namespace interop

#endif
