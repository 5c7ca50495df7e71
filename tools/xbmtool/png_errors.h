// libpng reports errors by longjmp through handlers it is given; these keep
// the message for the caller, which then reports the failure in its own way.
#ifndef XBMTOOL_PNG_ERRORS_H
#define XBMTOOL_PNG_ERRORS_H

#include <png.h>

struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[256] = "";
};

// Error handler: keeps the message in the PngState given as error pointer
// and jumps back to the guarded call.
extern "C" void pngKeepError(png_structp png, png_const_charp message);
// Warning handler: warnings are dropped.
extern "C" void pngDropWarning(png_structp png, png_const_charp message);

#endif
