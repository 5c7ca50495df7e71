// SPDX-License-Identifier: MIT
// PNG input through libpng, any colour type and bit depth, without libpng's
// transforms: samples are read as stored, composited on white and
// thresholded at mid-grey. libpng reports errors by longjmp, so each call
// into it sits in a small function whose frame holds no C++ object.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "common/xbm_status.h"
#include "images/image_limits.h"
#include "images/image_source.h"
#include "images/png_errors.h"

namespace {

// The most deflate can expand: a 258-byte match coded in two bits.
constexpr uint64_t kDeflateMaxRatio = 1032;
constexpr uint32_t kFull = 65535;

bool readInfoGuarded(PngState *state, FILE *file)
{
    if (setjmp(png_jmpbuf(state->png)) != 0)
        return false;
    png_init_io(state->png, file);
    // The tool's own checks bound the size; libpng's default cap of a
    // million pixels a side would refuse legitimate long strips.
    png_set_user_limits(state->png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(state->png, state->info);
    return true;
}

bool readRowGuarded(PngState *state, png_bytep row)
{
    if (setjmp(png_jmpbuf(state->png)) != 0)
        return false;
    png_read_row(state->png, row, nullptr);
    return true;
}

// Black when the colour, composited on white by its alpha, is darker than
// mid-grey; 16-bit channels, luma weights 0.299, 0.587, 0.114.
bool isBlack(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
{
    const auto composite = [alpha](uint32_t channel) {
        return static_cast<uint64_t>(channel) * alpha + static_cast<uint64_t>(kFull) * (kFull - alpha);
    };
    const uint64_t luma = 299 * composite(red) + 587 * composite(green) + 114 * composite(blue);
    // luma / (1000 * 65535) < 32768 ⇔ darker than half of full scale.
    return luma < static_cast<uint64_t>(1000) * 32768 * kFull;
}

class PngSource : public ImageSource {
  public:
    PngSource(const std::string &path, FILE *file) : path_(path), file_(file) {}
    ~PngSource() override
    {
        if (state_.png != nullptr)
            png_destroy_read_struct(&state_.png, &state_.info, nullptr);
        std::fclose(file_);
    }

    bool readHeader(Failure &failure)
    {
        if (!createPngState(state_, PngUse::Read, path_, failure))
            return false;
        if (!readInfoGuarded(&state_, file_))
            return fail(failure);
        width_ = png_get_image_width(state_.png, state_.info);
        height_ = png_get_image_height(state_.png, state_.info);
        depth_ = png_get_bit_depth(state_.png, state_.info);
        colourType_ = png_get_color_type(state_.png, state_.info);
        channels_ = png_get_channels(state_.png, state_.info);
        interlaced_ = png_get_interlace_type(state_.png, state_.info) != PNG_INTERLACE_NONE;
        return true;
    }

    uint64_t leastBytesToHold() const override
    {
        const uint64_t bits =
            static_cast<uint64_t>(width_) * static_cast<uint64_t>(height_) * depth_ * channels_;
        return (bits / 8 + kDeflateMaxRatio - 1) / kDeflateMaxRatio;
    }

    bool start(Failure &failure) override
    {
        prepareColours();
        samples_.resize(nativeRowBytes(width_));
        if (!interlaced_)
            return true;
        // Adam7 spreads every row over seven passes: gather the whole image,
        // at 1 bit per pixel, before the first row is asked for.
        const size_t rowBytes = static_cast<size_t>(packedRowBytes(width_));
        image_.assign(rowBytes * static_cast<size_t>(height_), 0);
        for (int pass = 0; pass < 7; ++pass) {
            const uint32_t cols = PNG_PASS_COLS(static_cast<uint32_t>(width_), pass);
            const uint32_t rows = PNG_PASS_ROWS(static_cast<uint32_t>(height_), pass);
            if (cols == 0 || rows == 0)
                continue;
            for (uint32_t y = 0; y < rows; ++y) {
                if (!readRowGuarded(&state_, samples_.data()))
                    return fail(failure);
                uint8_t *target = image_.data() + PNG_ROW_FROM_PASS_ROW(y, pass) * rowBytes;
                for (uint32_t x = 0; x < cols; ++x) {
                    const uint32_t column = PNG_COL_FROM_PASS_COL(x, pass);
                    if (pixelIsBlack(x))
                        target[column / 8] |= static_cast<uint8_t>(0x80u >> (column % 8));
                }
            }
        }
        return true;
    }

    bool readRow(uint8_t *row, Failure &failure) override
    {
        const size_t rowBytes = static_cast<size_t>(packedRowBytes(width_));
        if (interlaced_) {
            std::copy_n(image_.data() + nextRow_++ * rowBytes, rowBytes, row);
            return true;
        }
        if (!readRowGuarded(&state_, samples_.data()))
            return fail(failure);
        std::fill_n(row, rowBytes, 0);
        for (int64_t x = 0; x < width_; ++x) {
            if (pixelIsBlack(static_cast<uint32_t>(x)))
                row[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
        }
        return true;
    }

  private:
    bool fail(Failure &failure)
    {
        failure =
            Failure{path_, std::string("not a readable PNG image: ") + state_.message, FLT_ERR_BAD_CONTENT};
        return false;
    }

    size_t nativeRowBytes(int64_t pixels) const
    {
        return static_cast<size_t>((static_cast<uint64_t>(pixels) * depth_ * channels_ + 7) / 8);
    }

    uint32_t sample(uint32_t index) const
    {
        if (depth_ == 16)
            return static_cast<uint32_t>(samples_[2 * index]) << 8 | samples_[2 * index + 1];
        if (depth_ == 8)
            return samples_[index];
        const uint32_t bit = index * depth_;
        return (samples_[bit / 8] >> (8 - depth_ - bit % 8)) & ((1u << depth_) - 1);
    }

    uint32_t toFull(uint32_t value) const
    {
        return value * kFull / ((1u << depth_) - 1);
    }

    // Palette images, and grey ones of up to 8 bits, have at most 256
    // distinct samples: their colours are decided once, up front.
    void prepareColours()
    {
        png_bytep alphas = nullptr;
        int alphaCount = 0;
        png_color_16p transparent = nullptr;
        const bool hasTrns = png_get_tRNS(state_.png, state_.info, &alphas, &alphaCount, &transparent) != 0;
        if (hasTrns && transparent != nullptr)
            transparent_ = *transparent;
        hasTransparent_ = hasTrns && colourType_ != PNG_COLOR_TYPE_PALETTE;

        if (colourType_ == PNG_COLOR_TYPE_PALETTE) {
            png_colorp palette = nullptr;
            int count = 0;
            png_get_PLTE(state_.png, state_.info, &palette, &count);
            for (int i = 0; i < count && i < 256; ++i) {
                const uint32_t alpha = hasTrns && i < alphaCount ? alphas[i] * 257u : kFull;
                black_[i] =
                    isBlack(palette[i].red * 257u, palette[i].green * 257u, palette[i].blue * 257u, alpha);
            }
        } else if (colourType_ == PNG_COLOR_TYPE_GRAY && depth_ <= 8) {
            for (uint32_t v = 0; v < (1u << depth_); ++v) {
                const bool clear = hasTransparent_ && v == transparent_.gray;
                black_[v] = isBlack(toFull(v), toFull(v), toFull(v), clear ? 0 : kFull);
            }
        }
    }

    bool pixelIsBlack(uint32_t x) const
    {
        const uint32_t first = x * channels_;
        switch (colourType_) {
        case PNG_COLOR_TYPE_PALETTE:
            // Indices beyond the palette are errors libpng lets through; they
            // stay white.
            return black_[sample(first)];
        case PNG_COLOR_TYPE_GRAY: {
            if (depth_ <= 8)
                return black_[sample(first)];
            const uint32_t v = sample(first);
            return isBlack(v, v, v, hasTransparent_ && v == transparent_.gray ? 0 : kFull);
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
            const uint32_t v = toFull(sample(first));
            return isBlack(v, v, v, toFull(sample(first + 1)));
        }
        case PNG_COLOR_TYPE_RGB: {
            const uint32_t r = sample(first), g = sample(first + 1), b = sample(first + 2);
            const bool clear =
                hasTransparent_ && r == transparent_.red && g == transparent_.green && b == transparent_.blue;
            return isBlack(toFull(r), toFull(g), toFull(b), clear ? 0 : kFull);
        }
        default: // PNG_COLOR_TYPE_RGB_ALPHA
            return isBlack(toFull(sample(first)), toFull(sample(first + 1)), toFull(sample(first + 2)),
                           toFull(sample(first + 3)));
        }
    }

    std::string path_;
    FILE *file_;
    PngState state_;
    int depth_ = 8;
    int colourType_ = 0;
    int channels_ = 1;
    bool interlaced_ = false;
    bool hasTransparent_ = false;
    png_color_16 transparent_{};
    bool black_[256] = {};
    std::vector<uint8_t> samples_;
    std::vector<uint8_t> image_;
    int64_t nextRow_ = 0;
};

} // namespace

std::unique_ptr<ImageSource> openPngSource(const std::string &path, FILE *file, Failure &failure)
{
    auto source = std::make_unique<PngSource>(path, file);
    if (!source->readHeader(failure))
        return nullptr;
    return source;
}
