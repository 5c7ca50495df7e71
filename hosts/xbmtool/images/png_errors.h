// SPDX-License-Identifier: MIT
// What the PNG reader and writer share: setting libpng up, and its error
// handlers. libpng reports errors by longjmp through the handlers it is
// given; these keep the message for the caller, which then reports the
// failure in its own way.
#ifndef XBMTOOL_PNG_ERRORS_H
#define XBMTOOL_PNG_ERRORS_H

#include <png.h>

#include <string>

#include "xbmhost/refusals/failure.h"

struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[256] = "";
};

enum class PngUse { Read, Write };

// Creates state's libpng structures, with the handlers below. On failure
// (libpng cannot be loaded, or no memory) fills failure for name, the file
// read or written.
bool createPngState(PngState &state, PngUse use, const std::string &name, Failure &failure);

// Error handler: keeps the message in the PngState given as error pointer
// and jumps back to the guarded call.
extern "C" void pngKeepError(png_structp png, png_const_charp message);
// Warning handler: warnings are dropped.
extern "C" void pngDropWarning(png_structp png, png_const_charp message);

#endif
