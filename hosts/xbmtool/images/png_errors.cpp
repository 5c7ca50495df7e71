// SPDX-License-Identifier: MIT
#include "images/png_errors.h"

#include <cstdio>

#include "common/xbm_status.h"
#include "images/image_libraries.h"

// Creates libpng's structures for reading or writing and settles how its errors and warnings end.
// The state itself is the error pointer: pngKeepError stores the message there and jumps to the
// setjmp the caller has set, so the state must stay at its address while libpng is in use.
bool createPngState(PngState &state, PngUse use, const std::string &name, Failure &failure)
{
    if (const char *missing = libpngMissing()) {
        failure = Failure{name, missing, FLT_ERR_OPEN};
        return false;
    }
    state.png = use == PngUse::Read
                    ? png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, pngKeepError, pngDropWarning)
                    : png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, pngKeepError, pngDropWarning);
    // If this fails, png stays set in state, and whoever owns the state has to destroy it.
    if (state.png != nullptr)
        state.info = png_create_info_struct(state.png);
    if (state.info != nullptr)
        return true;
    failure = Failure{
        name, use == PngUse::Read ? "not enough memory to read the PNG" : "not enough memory to write a PNG",
        FLT_ERR_ROW_MEMORY};
    return false;
}

extern "C" void pngKeepError(png_structp png, png_const_charp message)
{
    auto *state = static_cast<PngState *>(png_get_error_ptr(png));
    // Copied because the text may not outlast the jump; a longer message is cut to 255 characters.
    std::snprintf(state->message, sizeof state->message, "%s", message);
    // libpng does not expect an error handler to return.
    png_longjmp(png, 1);
}

extern "C" void pngDropWarning(png_structp, png_const_charp) {}
