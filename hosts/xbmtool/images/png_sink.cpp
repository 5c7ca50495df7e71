// SPDX-License-Identifier: MIT
// PNG output through libpng, whose errors arrive by longjmp: each call into
// it sits in a small function whose frame holds no C++ object.
#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "common/xbm_status.h"
#include "images/png_errors.h"
#include "images/row_sink.h"

namespace {

// Writes packed rows as a grey PNG of one bit a pixel. The calls go in the order begin, writeRow
// for each row from the top, finish, since begin creates the libpng state the others use. Each
// guarded function sets its own jump target, because a jump may only lead into a frame that is
// still active; an error makes it return false, and check turns the message kept in the state into
// a Failure. The stream stays the caller's and is not closed here.
bool writeInfoGuarded(PngState *state, FILE *stream, png_uint_32 width, png_uint_32 height)
{
    if (setjmp(png_jmpbuf(state->png)) != 0)
        return false;
    png_init_io(state->png, stream);
    // libpng's own default limits are lower than the sides PNG allows.
    png_set_user_limits(state->png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(state->png, state->info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(state->png, state->info);
    // In a grey PNG 0 is black; our rows have 1 for black.
    png_set_invert_mono(state->png);
    return true;
}

bool writeRowGuarded(PngState *state, png_const_bytep row)
{
    if (setjmp(png_jmpbuf(state->png)) != 0)
        return false;
    // The inversion is done in libpng's own buffer, so the caller's row keeps its bits.
    png_write_row(state->png, row);
    return true;
}

bool writeEndGuarded(PngState *state)
{
    if (setjmp(png_jmpbuf(state->png)) != 0)
        return false;
    // No info is passed, so no further text or time chunks are written after the image data.
    png_write_end(state->png, nullptr);
    return true;
}

class PngSink : public RowSink {
  public:
    PngSink(FILE *stream, const std::string &name) : stream_(stream), name_(name) {}
    ~PngSink() override
    {
        // After a begin that failed half way, png can be set while info is null; the call takes
        // both cases.
        if (state_.png != nullptr)
            png_destroy_write_struct(&state_.png, &state_.info);
    }

    bool begin(int32_t width, int32_t height, Failure &failure) override
    {
        // Has to succeed first, since the guarded functions reach into state_.png for their jump
        // target.
        if (!createPngState(state_, PngUse::Write, name_, failure))
            return false;
        return check(writeInfoGuarded(&state_, stream_, static_cast<png_uint_32>(width),
                                      static_cast<png_uint_32>(height)),
                     failure);
    }

    bool writeRow(const uint8_t *row, Failure &failure) override
    {
        return check(writeRowGuarded(&state_, row), failure);
    }

    bool finish(Failure &failure) override
    {
        return check(writeEndGuarded(&state_), failure);
    }

  private:
    // Passes the result on, and leaves failure alone when the call succeeded.
    bool check(bool written, Failure &failure)
    {
        if (!written)
            failure =
                Failure{name_, std::string("cannot write the PNG image: ") + state_.message, FLT_ERR_WRITE};
        return written;
    }

    FILE *stream_;
    std::string name_;
    // libpng holds a pointer to this from begin on, so the sink must not be moved or copied after
    // that.
    PngState state_;
};

} // namespace

std::unique_ptr<RowSink> makePngSink(FILE *stream, const std::string &name)
{
    return std::make_unique<PngSink>(stream, name);
}
