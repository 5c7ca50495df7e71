// SPDX-License-Identifier: MIT
// The tool's own PGM and PPM reader: libnetpbm's rules (own_pbm.h), the
// luminances of the libnetpbm reader (pnm_source.cpp), and failures that say
// where the file goes wrong.
#include <climits>
#include <cstdio>
#include <vector>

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
constexpr int64_t kLargestMaxval = 65535;

constexpr int kEnd = NetpbmText::kEnd;

class OwnPnmSource : public GreySource {
  public:
    OwnPnmSource(const std::string &name, FILE *file, const ToneRule &tone)
        : GreySource(tone), name_(name), file_(file), text_(file)
    {
    }
    ~OwnPnmSource() override
    {
        std::fclose(file_);
    }

    bool readHeader(Failure &failure)
    {
        const int first = std::getc(file_);
        const int second = first == EOF ? EOF : std::getc(file_);
        if (first != 'P' || (second != '2' && second != '3' && second != '5' && second != '6'))
            return fail(failure, "it does not begin with P2, P3, P5 or P6");
        grey_ = second == '2' || second == '5';
        raw_ = second == '5' || second == '6';
        std::string words;
        int64_t width = 0;
        int64_t height = 0;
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
        return perSample * (grey_ ? 1 : 3) * static_cast<uint64_t>(width_) * static_cast<uint64_t>(height_);
    }

    bool start(Failure &) override
    {
        const size_t samples = static_cast<size_t>(width_) * (grey_ ? 1 : 3);
        samples_.resize(samples);
        if (raw_)
            bytes_.resize(samples * (maxval_ > 255 ? 2 : 1));
        startTones(grey_ ? static_cast<uint64_t>(maxval_) : kWeightSum * static_cast<uint64_t>(maxval_));
        return true;
    }

  private:
    bool readLuminance(uint64_t *luminance, Failure &failure) override
    {
        if (!(raw_ ? readRawRow(failure) : readPlainRow(failure)))
            return false;
        for (int64_t x = 0; x < width_; ++x) {
            const uint32_t *pixel = samples_.data() + (grey_ ? x : 3 * x);
            luminance[x] = grey_ ? pixel[0] : weightedLuminance(pixel[0], pixel[1], pixel[2]);
        }
        ++nextRow_;
        return true;
    }

    bool readPlainRow(Failure &failure)
    {
        std::string words;
        for (size_t i = 0; i < samples_.size(); ++i) {
            int64_t value = 0;
            if (!text_.readNumber("sample", value, words))
                return fail(failure, words + ", in row " + rowText());
            if (value > maxval_)
                return fail(failure, sampleWords(value, i));
            samples_[i] = static_cast<uint32_t>(value);
        }
        return true;
    }

    bool readRawRow(Failure &failure)
    {
        const size_t got = std::fread(bytes_.data(), 1, bytes_.size(), file_);
        if (got != bytes_.size()) {
            if (!std::feof(file_))
                return fail(failure, text_.endWords("in row " + rowText()));
            return fail(failure, "the file ends in row " + rowText() + ", after " + std::to_string(got) +
                                     " of its " + std::to_string(bytes_.size()) + " bytes");
        }
        const bool wide = maxval_ > 255;
        for (size_t i = 0; i < samples_.size(); ++i) {
            const uint32_t value =
                wide ? static_cast<uint32_t>(bytes_[2 * i]) << 8 | bytes_[2 * i + 1] : bytes_[i];
            if (value > maxval_)
                return fail(failure, sampleWords(value, i));
            samples_[i] = value;
        }
        return true;
    }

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
    std::vector<uint32_t> samples_;
    std::vector<uint8_t> bytes_;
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
