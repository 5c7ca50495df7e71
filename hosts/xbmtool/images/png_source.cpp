// SPDX-License-Identifier: MIT
// PNG input through libpng, any colour type and bit depth, without libpng's
// transforms: samples are read as stored, widened to 16 bits, composited on
// white and weighted (luminance.h). libpng reports errors by longjmp, so
// each call into it sits in a small function whose frame holds no C++
// object.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "common/xbm_status.h"
#include "images/grey_source.h"
#include "xbmhost/picture/image_limits.h"
#include "xbmhost/picture/luminance.h"
#include "images/png_errors.h"

namespace {

// The most deflate can expand: a 258-byte match coded in two bits.
constexpr uint64_t kDeflateMaxRatio = 1032;
// What libpng holds whatever the size: its structures, zlib's window and
// state, the buffer IDAT is read through.
constexpr uint64_t kLibpngState = 256 * 1024;
constexpr uint32_t kFull = 65535;

// Each guarded call starts with errno clear: an allocation of libpng's or
// zlib's that fails leaves it ENOMEM, which is how a failure for want of
// memory is told from a broken file.
bool readInfoGuarded(PngState *state, FILE *file)
{
    errno = 0;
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
    errno = 0;
    if (setjmp(png_jmpbuf(state->png)) != 0)
        return false;
    png_read_row(state->png, row, nullptr);
    return true;
}

class PngSource : public GreySource {
  public:
    PngSource(const std::string &path, FILE *file, const ToneRule &tone)
        : GreySource(tone), path_(path), file_(file)
    {
    }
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
        // The samples alone at deflate's densest: a sound floor, below what
        // the filter bytes and the chunks around them add.
        const uint64_t bits =
            static_cast<uint64_t>(width_) * static_cast<uint64_t>(height_) * depth_ * channels_;
        return (bits / 8 + kDeflateMaxRatio - 1) / kDeflateMaxRatio;
    }

    uint64_t mostBytesHeld() const override
    {
        const uint64_t rowBytes = nativeRowBytes(width_);
        // libpng's row and the row before it, each for a width rounded up
        // to 8 pixels, its filter byte and 48 bytes of its own; then the
        // row it is read into here.
        const uint64_t libpngRow = nativeRowBytes((width_ + 7) & ~int64_t{7}) + 1 + 48;
        uint64_t held = kLibpngState + 2 * libpngRow + rowBytes + tonesBytesHeld();
        if (interlaced_) {
            const uint64_t rows = static_cast<uint64_t>(height_);
            held += tone_.dither ? static_cast<uint64_t>(width_) * rows * sizeof(uint16_t)
                                 : static_cast<uint64_t>(packedRowBytes(width_)) * rows;
        }
        return held;
    }

    bool start(Failure &failure) override
    {
        prepareColours();
        startTones(kCompositeWhite);
        samples_.resize(static_cast<size_t>(nativeRowBytes(width_)));
        if (!interlaced_)
            return true;
        // Adam7 spreads every row over seven passes: gather the whole image
        // before the first row is asked for, at 1 bit per pixel for a
        // threshold, at dithering's 16-bit levels for dithering.
        const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
        const size_t rowBytes = static_cast<size_t>(packedRowBytes(width_));
        if (tone_.dither)
            levels_.assign(pixels, 0);
        else
            image_.assign(rowBytes * static_cast<size_t>(height_), 0);
        for (int pass = 0; pass < 7; ++pass) {
            const uint32_t cols = PNG_PASS_COLS(static_cast<uint32_t>(width_), pass);
            const uint32_t rows = PNG_PASS_ROWS(static_cast<uint32_t>(height_), pass);
            if (cols == 0 || rows == 0)
                continue;
            for (uint32_t y = 0; y < rows; ++y) {
                if (!readRowGuarded(&state_, samples_.data()))
                    return fail(failure);
                const size_t row = PNG_ROW_FROM_PASS_ROW(y, pass);
                for (uint32_t x = 0; x < cols; ++x) {
                    const size_t column = PNG_COL_FROM_PASS_COL(x, pass);
                    const uint64_t luminance = pixelLuminance(x);
                    if (tone_.dither)
                        levels_[row * static_cast<size_t>(width_) + column] = halftoner_->level(luminance);
                    else if (halftoner_->black(luminance))
                        image_[row * rowBytes + column / 8] |= static_cast<uint8_t>(0x80u >> (column % 8));
                }
            }
        }
        return true;
    }

    bool readRow(uint8_t *row, Failure &failure) override
    {
        if (!interlaced_)
            return GreySource::readRow(row, failure);
        const size_t at = static_cast<size_t>(nextRow_++);
        if (tone_.dither) {
            halftoner_->ditherLevels(levels_.data() + at * static_cast<size_t>(width_), row);
        } else {
            const size_t rowBytes = static_cast<size_t>(packedRowBytes(width_));
            std::copy_n(image_.data() + at * rowBytes, rowBytes, row);
        }
        return true;
    }

  private:
    bool readLuminance(Failure &failure) override
    {
        if (!readRowGuarded(&state_, samples_.data()))
            return fail(failure);
        const uint32_t width = static_cast<uint32_t>(width_);
        uint64_t *luminance = run_;
        for (uint32_t first = 0; first < width; first += static_cast<uint32_t>(kToneRun)) {
            const uint32_t end = std::min<uint32_t>(width, first + static_cast<uint32_t>(kToneRun));
            // The common kinds with the pixel's kind decided once a run.
            if (depth_ == 8 && (colourType_ == PNG_COLOR_TYPE_GRAY || colourType_ == PNG_COLOR_TYPE_PALETTE)) {
                for (uint32_t x = first; x < end; ++x)
                    luminance[x - first] = indexLuminance_[samples_[x]];
            } else if (depth_ == 16 && colourType_ == PNG_COLOR_TYPE_GRAY && !hasTransparent_) {
                for (uint32_t x = first; x < end; ++x)
                    luminance[x - first] = kWeightSum * kFullSample * sample(x);
            } else if (colourType_ == PNG_COLOR_TYPE_RGB && !hasTransparent_) {
                // 8 bits widen to 16 as v * 257.
                const uint64_t scale = kFullSample * (depth_ == 16 ? 1 : 257);
                for (uint32_t x = first; x < end; ++x)
                    luminance[x - first] =
                        scale * (kRedWeight * sample(3 * x) + kGreenWeight * sample(3 * x + 1) +
                                 kBlueWeight * sample(3 * x + 2));
            } else {
                for (uint32_t x = first; x < end; ++x)
                    luminance[x - first] = pixelLuminance(x);
            }
            addRun(luminance, end - first);
        }
        return true;
    }

    bool fail(Failure &failure)
    {
        if (errno == ENOMEM) {
            failure = Failure{path_, "not enough memory to read the PNG", FLT_ERR_ROW_MEMORY};
            return false;
        }
        failure =
            Failure{path_, std::string("not a readable PNG image: ") + state_.message, FLT_ERR_BAD_CONTENT};
        return false;
    }

    uint64_t nativeRowBytes(int64_t pixels) const
    {
        return (static_cast<uint64_t>(pixels) * depth_ * channels_ + 7) / 8;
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
    // distinct samples: their luminances are worked out once, up front.
    void prepareColours()
    {
        std::fill_n(indexLuminance_, 256, kCompositeWhite);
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
                indexLuminance_[i] = compositeLuminance(palette[i].red * 257u, palette[i].green * 257u,
                                                        palette[i].blue * 257u, alpha);
            }
        } else if (colourType_ == PNG_COLOR_TYPE_GRAY && depth_ <= 8) {
            for (uint32_t v = 0; v < (1u << depth_); ++v) {
                const bool clear = hasTransparent_ && v == transparent_.gray;
                indexLuminance_[v] = compositeLuminance(toFull(v), toFull(v), toFull(v), clear ? 0 : kFull);
            }
        }
    }

    uint64_t pixelLuminance(uint32_t x) const
    {
        const uint32_t first = x * channels_;
        switch (colourType_) {
        case PNG_COLOR_TYPE_PALETTE:
            // Indices beyond the palette are errors libpng lets through; they
            // stay white.
            return indexLuminance_[sample(first)];
        case PNG_COLOR_TYPE_GRAY: {
            if (depth_ <= 8)
                return indexLuminance_[sample(first)];
            // 16-bit grey is opaque but for its key: its composite is itself.
            const uint32_t v = sample(first);
            return hasTransparent_ && v == transparent_.gray ? kCompositeWhite : kWeightSum * kFullSample * v;
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
            const uint32_t v = toFull(sample(first));
            return compositeLuminance(v, v, v, toFull(sample(first + 1)));
        }
        case PNG_COLOR_TYPE_RGB: {
            const uint32_t r = sample(first), g = sample(first + 1), b = sample(first + 2);
            const bool clear =
                hasTransparent_ && r == transparent_.red && g == transparent_.green && b == transparent_.blue;
            // Opaque: each channel's composite is the channel itself.
            return clear ? kCompositeWhite
                         : kFullSample *
                               (kRedWeight * toFull(r) + kGreenWeight * toFull(g) + kBlueWeight * toFull(b));
        }
        default: // PNG_COLOR_TYPE_RGB_ALPHA
            return compositeLuminance(toFull(sample(first)), toFull(sample(first + 1)),
                                      toFull(sample(first + 2)), toFull(sample(first + 3)));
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
    uint64_t indexLuminance_[256];
    std::vector<uint8_t> samples_;
    std::vector<uint8_t> image_;   // an interlaced image, thresholded
    std::vector<uint16_t> levels_; // an interlaced image, to dither
    int64_t nextRow_ = 0;
};

} // namespace

std::unique_ptr<ImageSource> openPngSource(const std::string &path, FILE *file, const ToneRule &tone,
                                           Failure &failure)
{
    auto source = std::make_unique<PngSource>(path, file, tone);
    if (!source->readHeader(failure))
        return nullptr;
    return source;
}
