// SPDX-License-Identifier: MIT
// PGM and PPM input through libnetpbm's PPM reader, which reads both, each
// call guarded (netpbm_calls.h). A PGM's luminance is its sample, out of
// maxval; a PPM's the weighted sum, out of 1000 times maxval.
#include <netpbm/ppm.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "common/xbm_status.h"
#include "images/grey_source.h"
#include "images/image_libraries.h"
#include "xbmhost/picture/image_limits.h"
#include "xbmhost/picture/luminance.h"
#include "images/netpbm_calls.h"

namespace {

struct HeaderCall {
    FILE *file;
    int *cols;
    int *rows;
    pixval *maxval;
    int *format;
};

struct RowCall {
    FILE *file;
    pixel *row;
    int cols;
    pixval maxval;
    int format;
};

class PnmSource : public GreySource {
  public:
    PnmSource(const std::string &name, FILE *file, const ToneRule &tone)
        : GreySource(tone), name_(name), file_(file)
    {
    }
    ~PnmSource() override
    {
        std::fclose(file_);
    }

    bool readHeader(Failure &failure)
    {
        int cols = 0;
        int rows = 0;
        HeaderCall call{file_, &cols, &rows, &maxval_, &format_};
        const bool read = netpbmGuarded(
            [](void *context) {
                auto &c = *static_cast<HeaderCall *>(context);
                ppm_readppminit(c.file, c.cols, c.rows, c.maxval, c.format);
            },
            &call);
        grey_ = format_ == PGM_FORMAT || format_ == RPGM_FORMAT;
        if (!read) {
            failure = netpbmFailure(name_, grey_ ? "PGM" : "PPM");
            return false;
        }
        width_ = cols;
        height_ = rows;
        return true;
    }

    uint64_t leastBytesToHold() const override
    {
        if (width_ <= 0 || height_ <= 0)
            return 0;
        // A raw sample takes one or two bytes; a plain one a digit and a blank.
        const uint64_t perSample =
            format_ == RPGM_FORMAT || format_ == RPPM_FORMAT ? (maxval_ > 255 ? 2 : 1) : 2;
        return perSample * (grey_ ? 1 : 3) * static_cast<uint64_t>(width_) * static_cast<uint64_t>(height_);
    }

    uint64_t mostBytesHeld() const override
    {
        // The row of pixels here, and libnetpbm's own while it reads one:
        // a grey row of unsigned ints, and the raw row's bytes.
        const uint64_t pixels = static_cast<uint64_t>(width_);
        return pixels * sizeof(pixel) + pixels * (sizeof(gray) + 3 * 2) + tonesBytesHeld();
    }

    bool start(Failure &) override
    {
        pixels_.resize(static_cast<size_t>(width_));
        startTones(grey_ ? maxval_ : kWeightSum * maxval_);
        return true;
    }

  private:
    bool readLuminance(Failure &failure) override
    {
        RowCall call{file_, pixels_.data(), static_cast<int>(width_), maxval_, format_};
        const bool read = netpbmGuarded(
            [](void *context) {
                auto &c = *static_cast<RowCall *>(context);
                ppm_readppmrow(c.file, c.row, c.cols, c.maxval, c.format);
            },
            &call);
        if (!read) {
            failure = netpbmFailure(name_, grey_ ? "PGM" : "PPM");
            return false;
        }
        for (size_t first = 0; first < pixels_.size(); first += kToneRun) {
            const size_t count = std::min(pixels_.size() - first, kToneRun);
            for (size_t x = 0; x < count; ++x) {
                const pixel &p = pixels_[first + x];
                run_[x] = grey_ ? p.r : weightedLuminance(p.r, p.g, p.b);
            }
            addRun(run_, count);
        }
        return true;
    }

    std::string name_;
    FILE *file_;
    pixval maxval_ = 0;
    int format_ = 0;
    bool grey_ = false;
    std::vector<pixel> pixels_;
};

} // namespace

std::unique_ptr<ImageSource> openPnmSource(const std::string &name, FILE *file, const ToneRule &tone,
                                           Failure &failure)
{
    if (const char *missing = libnetpbmMissing()) {
        std::fclose(file);
        failure = Failure{name, missing, FLT_ERR_OPEN};
        return nullptr;
    }
    initialiseNetpbm();
    auto source = std::make_unique<PnmSource>(name, file, tone);
    if (!source->readHeader(failure))
        return nullptr;
    return source;
}
