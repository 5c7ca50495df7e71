// SPDX-License-Identifier: MIT
// The tool's own PGM and PPM reader: libnetpbm's rules (own_pbm.h), the
// luminances of the libnetpbm reader (pnm_source.cpp), and failures that say
// where the file goes wrong.
#include <algorithm>
#include <climits>
#include <cstdio>

#include "common/xbm_status.h"
#include "images/grey_source.h"
#include "xbmhost/picture/luminance.h"
#include "images/own_netpbm_text.h"
#include "images/own_pbm.h"

namespace {

// libnetpbm's PPM reader keeps a row of three unsigned ints per pixel
// within an int, and room for a row or column number plus two.
constexpr int64_t kLargestWidth = INT_MAX / 12;
constexpr int64_t kLargestHeight = INT_MAX - 2;
// The most a two-byte raw sample can hold, so an accepted maxval fits both raw sample sizes.
constexpr int64_t kLargestMaxval = 65535;

constexpr int kEnd = NetpbmText::kEnd;

// Reads the image through one open stream whose position is the only record of the place reached,
// so rows come once and in file order. readHeader must succeed first: it sets grey_, raw_, maxval_
// and the size, on which the byte estimate, the tone scale and both sample readers depend.
class OwnPnmSource : public GreySource {
  public:
    OwnPnmSource(const std::string &name, FILE *file, const ToneRule &tone)
        : GreySource(tone), name_(name), file_(file), text_(file)
    {
    }
    // The source owns the stream from its construction, so a header refused in openOwnPnmSource
    // also closes the file.
    ~OwnPnmSource() override
    {
        std::fclose(file_);
    }

    bool readHeader(Failure &failure)
    {
        const int first = std::getc(file_);
        const int second = first == EOF ? EOF : std::getc(file_);
        // grey_ still has its initial value here, so a file with another beginning is reported as
        // not a readable PGM.
        if (first != 'P' || (second != '2' && second != '3' && second != '5' && second != '6'))
            return fail(failure, "it does not begin with P2, P3, P5 or P6");
        // Set before the numbers are read, so that each later failure names the right format.
        grey_ = second == '2' || second == '5';
        raw_ = second == '5' || second == '6';
        std::string words;
        int64_t width = 0;
        int64_t height = 0;
        // The header's own order. The chain stops at the first number that cannot be read, and
        // words then holds the reason for that one.
        if (!text_.readNumber("width", width, words) || !text_.readNumber("height", height, words) ||
            !text_.readNumber("maxval", maxval_, words))
            return fail(failure, words);
        if (maxval_ == 0)
            return fail(failure, "the maxval is 0");
        if (maxval_ > kLargestMaxval)
            return fail(failure, "the maxval " + std::to_string(maxval_) + " is more than " +
                                     std::to_string(kLargestMaxval));
        if (width > kLargestWidth)
            return fail(failure, "the width " + std::to_string(width) + " is more than the largest, " +
                                     std::to_string(kLargestWidth));
        if (height > kLargestHeight)
            return fail(failure, "the height " + std::to_string(height) + " is more than the largest, " +
                                     std::to_string(kLargestHeight));
        // The size is stored only once all limits hold, so a refused header leaves the base
        // class's size as it was.
        width_ = width;
        height_ = height;
        return true;
    }

    uint64_t leastBytesToHold() const override
    {
        if (width_ <= 0 || height_ <= 0)
            return 0;
        // A raw sample takes one or two bytes; a plain one a digit and a blank.
        const uint64_t perSample = raw_ ? (maxval_ > 255 ? 2 : 1) : 2;
        // A raw colour image of 100 by 50 with maxval 255 needs 1 * 3 * 100 * 50 = 15000 bytes,
        // and with maxval 1023 twice that. At the largest sides readHeader takes, the product is
        // about 2.3e18, which fits 64 bits.
        return perSample * (grey_ ? 1 : 3) * static_cast<uint64_t>(width_) * static_cast<uint64_t>(height_);
    }

    uint64_t mostBytesHeld() const override
    {
        // A run's bytes and samples at a time, whatever the width.
        return sizeof bytes_ + sizeof samples_ + tonesBytesHeld();
    }

    bool start(Failure &) override
    {
        // The top of the luminance scale: a grey pixel's luminance is its sample, at most maxval_,
        // while a colour pixel's is a weighted sum of three, at most kWeightSum times maxval_.
        startTones(grey_ ? static_cast<uint64_t>(maxval_) : kWeightSum * static_cast<uint64_t>(maxval_));
        return true;
    }

  private:
    // A row is read a run of pixels at a time, so that nothing is held for
    // pixels that have not come.
    bool readLuminance(Failure &failure) override
    {
        const int channels = grey_ ? 1 : 3;
        for (int64_t first = 0; first < width_; first += static_cast<int64_t>(kToneRun)) {
            // The last run is the shorter rest: with runs of 1000, a width of 2500 would be read
            // as 1000, 1000 and 500.
            const size_t pixels = static_cast<size_t>(std::min<int64_t>(width_ - first, kToneRun));
            const size_t samples = pixels * static_cast<size_t>(channels);
            // Counted from the start of the row, not of the run; the readers need it only to say
            // where in the row they failed.
            const size_t firstSample = static_cast<size_t>(first) * static_cast<size_t>(channels);
            if (!(raw_ ? readRawSamples(firstSample, samples, failure)
                       : readPlainSamples(firstSample, samples, failure)))
                return false;
            for (size_t x = 0; x < pixels; ++x) {
                // Colour samples lie interleaved, so pixel x has its red, green and blue from 3 *
                // x on.
                const uint32_t *pixel = samples_ + (grey_ ? x : 3 * x);
                run_[x] = grey_ ? pixel[0] : weightedLuminance(pixel[0], pixel[1], pixel[2]);
            }
            addRun(run_, pixels);
        }
        // Moved on only after the whole row, so that a failure within it names this row.
        ++nextRow_;
        return true;
    }

    // count samples of the row from its sample firstSample on.
    bool readPlainSamples(size_t firstSample, size_t count, Failure &failure)
    {
        std::string words;
        for (size_t i = 0; i < count; ++i) {
            int64_t value = 0;
            if (!text_.readNumber("sample", value, words))
                return fail(failure, words + ", in row " + rowText());
            // Checked while still 64 bits wide; what passes is at most 65535, so the cast below
            // loses nothing.
            if (value > maxval_)
                return fail(failure, sampleWords(value, firstSample + i));
            samples_[i] = static_cast<uint32_t>(value);
        }
        return true;
    }

    bool readRawSamples(size_t firstSample, size_t count, Failure &failure)
    {
        const bool wide = maxval_ > 255;
        const size_t sampleBytes = wide ? 2 : 1;
        // At most three samples of two bytes for each pixel of a run, which is the size of bytes_.
        const size_t bytes = count * sampleBytes;
        const size_t got = std::fread(bytes_, 1, bytes, file_);
        if (got != bytes) {
            // A short read that is not the end of the file is a read error, for which a count of
            // bytes would mislead.
            if (!std::feof(file_))
                return fail(failure, text_.endWords("in row " + rowText()));
            const uint64_t rowBytes = static_cast<uint64_t>(width_) * (grey_ ? 1 : 3) * sampleBytes;
            // Bytes of the row's earlier runs count too. If the first run of a 10-pixel colour row
            // with maxval 255 gets 7 bytes, the message says 7 of its 30 bytes.
            return fail(failure, "the file ends in row " + rowText() + ", after " +
                                     std::to_string(firstSample * sampleBytes + got) + " of its " +
                                     std::to_string(rowBytes) + " bytes");
        }
        for (size_t i = 0; i < count; ++i) {
            // Wide samples have the high byte first: 0x01 0x02 is 258.
            const uint32_t value =
                wide ? static_cast<uint32_t>(bytes_[2 * i]) << 8 | bytes_[2 * i + 1] : bytes_[i];
            if (value > maxval_)
                return fail(failure, sampleWords(value, firstSample + i));
            samples_[i] = value;
        }
        return true;
    }

    // index counts samples from the row's start, and the pixel is given from 1: in a colour row,
    // index 7 is in pixel 7 / 3 + 1 = 3.
    std::string sampleWords(int64_t value, size_t index) const
    {
        return "the sample " + std::to_string(value) + " of pixel " +
               std::to_string(index / (grey_ ? 1 : 3) + 1) + " in row " + rowText() +
               " is more than the maxval, " + std::to_string(maxval_);
    }

    std::string rowText() const
    {
        return std::to_string(nextRow_ + 1) + " of " + std::to_string(height_);
    }

    // The result is false in every case, so that a check can fill failure and leave in one return.
    bool fail(Failure &failure, const std::string &words)
    {
        failure =
            Failure{name_, std::string("not a readable ") + (grey_ ? "PGM" : "PPM") + " image: " + words,
                    FLT_ERR_BAD_CONTENT};
        return false;
    }

    std::string name_;
    FILE *file_;
    NetpbmText text_;
    bool grey_ = true;
    bool raw_ = true;
    int64_t maxval_ = 0;
    uint32_t samples_[3 * kToneRun] = {}; // a run's
    // Sized for the widest case, three samples a pixel of two bytes each.
    uint8_t bytes_[2 * 3 * kToneRun] = {};
    int64_t nextRow_ = 0;
};

} // namespace

std::unique_ptr<ImageSource> openOwnPnmSource(const std::string &name, FILE *file, const ToneRule &tone,
                                              Failure &failure)
{
    auto source = std::make_unique<OwnPnmSource>(name, file, tone);
    if (!source->readHeader(failure))
        return nullptr;
    return source;
}
