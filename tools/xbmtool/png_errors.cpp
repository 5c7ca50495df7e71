/*
 * Copies a libpng error into the caller's PngState, cut to 255 characters, before jumping back;
 * warnings vanish.
 */
#include "png_errors.h"

#include <cstdio>

extern "C" void pngKeepError(png_structp png, png_const_charp message)
{
    auto *state = static_cast<PngState *>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

extern "C" void pngDropWarning(png_structp, png_const_charp) {}
