// SPDX-License-Identifier: MIT
#include "images/terminal_picture.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "common/xbm_status.h"
#include "xbmhost/picture/image_limits.h"

namespace {

// Draws packed 1-bit rows as text while they arrive. Each image row is ORed into current_ until a
// box of factor_ rows is full or the image ends. ASCII then prints that row at once; half blocks
// park it in upper_ and print when its partner is complete, so finish must be called to bring out
// an unpaired last row. begin must come first, since it sizes both buffers. Write errors are
// looked for once per call, through the stream's sticky error indicator.
const char kUpperHalf[] = "\u2580";
const char kLowerHalf[] = "\u2584";
const char kFullBlock[] = "\u2588";

int64_t divideRoundingUp(int64_t value, int64_t divisor)
{
    // For value 10 and divisor 4 this is 13 / 4 = 3; it holds for values from 0 up and positive
    // divisors.
    return (value + divisor - 1) / divisor;
}

bool bitAt(const std::vector<uint8_t> &row, int64_t x)
{
    return (row[static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
}

// Shown rows are packed like the image's: most significant bit first.
class PictureSink : public RowSink {
  public:
    PictureSink(FILE *stream, PictureStyle style, int64_t factor, const std::string &name, int64_t markX,
                int64_t markY)
        : stream_(stream), style_(style), factor_(factor), name_(name), markX_(markX), markY_(markY)
    {
    }

    bool begin(int32_t width, int32_t height, Failure &) override
    {
        width_ = width;
        height_ = height;
        // A mark outside the image clears both coordinates, so drawAscii need only test markY_ to
        // know whether there is one.
        if (markX_ < 0 || markY_ < 0 || markX_ >= width || markY_ >= height)
            markX_ = markY_ = -1;
        shownWidth_ = divideRoundingUp(width, factor_);
        const size_t bytes = static_cast<size_t>(packedRowBytes(shownWidth_));
        current_.assign(bytes, 0);
        upper_.assign(bytes, 0);
        return true;
    }

    bool writeRow(const uint8_t *row, Failure &failure) override
    {
        gather(row);
        ++rowsSeen_;
        // With height 10 and factor 4 a shown row is completed after rows 4, 8 and 10, the last
        // from two image rows only.
        if (rowsSeen_ % factor_ == 0 || rowsSeen_ == height_) {
            if (style_ == PictureStyle::Ascii) {
                drawAscii();
            } else if (!holdingUpper_) {
                // The swap hands current_ the old upper row's bits, which the fill below wipes.
                upper_.swap(current_);
                holdingUpper_ = true;
            } else {
                drawHalfBlocks(&current_);
                holdingUpper_ = false;
            }
            // gather only ever sets bits, so a row left uncleared would show through in the next
            // one.
            std::fill(current_.begin(), current_.end(), 0);
        }
        return check(failure);
    }

    bool finish(Failure &failure) override
    {
        if (holdingUpper_)
            drawHalfBlocks(nullptr);
        holdingUpper_ = false;
        // A failed flush sets the stream's error indicator.
        std::fflush(stream_);
        return check(failure);
    }

  private:
    // ORs the image row into the shown row: pixel x lands on x / factor.
    void gather(const uint8_t *row)
    {
        const size_t bytes = static_cast<size_t>(packedRowBytes(width_));
        for (size_t i = 0; i < bytes; ++i) {
            if (row[i] == 0)
                continue;
            for (int bit = 0; bit < 8; ++bit) {
                if ((row[i] >> (7 - bit)) & 1) {
                    const int64_t x = static_cast<int64_t>(i) * 8 + bit;
                    // With factor 3, pixel 10 lands on shown pixel 3, which is mask 0x10 of byte
                    // 0.
                    const int64_t shown = x / factor_;
                    current_[static_cast<size_t>(shown / 8)] |= static_cast<uint8_t>(0x80 >> (shown % 8));
                }
            }
        }
    }

    void drawAscii()
    {
        // rowsSeen_ already counts the row just gathered, hence the minus one: with factor 4,
        // after 8 rows, 7 / 4 = 1 is the shown row made of image rows 4 to 7.
        const bool marked = markY_ >= 0 && (rowsSeen_ - 1) / factor_ == markY_ / factor_;
        for (int64_t x = 0; x < shownWidth_; ++x) {
            const bool black = bitAt(current_, x);
            if (marked && x == markX_ / factor_)
                std::putc(black ? '@' : '+', stream_);
            else
                std::putc(black ? '#' : '.', stream_);
        }
        std::putc('\n', stream_);
    }

    // upper_ over lower, or over white when lower is null.
    void drawHalfBlocks(const std::vector<uint8_t> *lower)
    {
        for (int64_t x = 0; x < shownWidth_; ++x) {
            const bool top = bitAt(upper_, x);
            const bool bottom = lower != nullptr && bitAt(*lower, x);
            if (top && bottom)
                std::fputs(kFullBlock, stream_);
            else if (top)
                std::fputs(kUpperHalf, stream_);
            else if (bottom)
                std::fputs(kLowerHalf, stream_);
            else
                std::putc(' ', stream_);
        }
        std::putc('\n', stream_);
    }

    bool check(Failure &failure)
    {
        if (!std::ferror(stream_))
            return true;
        failure = systemFailure(name_, "cannot write the picture", errno, FLT_ERR_WRITE);
        return false;
    }

    FILE *stream_;
    PictureStyle style_;
    int64_t factor_;
    std::string name_;
    int64_t markX_;
    int64_t markY_;
    int64_t width_ = 0;
    int64_t height_ = 0;
    int64_t shownWidth_ = 0;
    int64_t rowsSeen_ = 0;
    std::vector<uint8_t> current_;
    std::vector<uint8_t> upper_;
    bool holdingUpper_ = false;
};

} // namespace

PictureScale pictureScale(int64_t width, int64_t height, int64_t columns)
{
    // A width of 200 on 80 columns gives factor 3 and 67 shown pixels; factor 2 would still need
    // 100.
    const int64_t factor = columns > 0 && width > columns ? divideRoundingUp(width, columns) : 1;
    return PictureScale{factor, divideRoundingUp(width, factor), divideRoundingUp(height, factor)};
}

std::unique_ptr<RowSink> makePictureSink(FILE *stream, PictureStyle style, int64_t factor,
                                         const std::string &name, int64_t markX, int64_t markY)
{
    return std::make_unique<PictureSink>(stream, style, factor, name, markX, markY);
}
