// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstdio>

#include "common/xbm_status.h"
#include "xbmhost/picture/image_limits.h"
#include "images/own_pbm.h"

namespace {

// P4 rows are exactly the 1-bit rows: packed, most significant bit first,
// 1 for black.
class OwnPbmSink : public RowSink {
  public:
    OwnPbmSink(FILE *stream, const std::string &name) : stream_(stream), name_(name) {}

    bool begin(int32_t width, int32_t height, Failure &failure) override
    {
        rowBytes_ = static_cast<size_t>(packedRowBytes(width));
        // Two numbers of at most 11 characters each, and the rest.
        char header[32];
        const int length = std::snprintf(header, sizeof header, "P4\n%ld %ld\n", static_cast<long>(width),
                                         static_cast<long>(height));
        const size_t bytes = static_cast<size_t>(length);
        return check(std::fwrite(header, 1, bytes, stream_) == bytes, failure);
    }

    bool writeRow(const uint8_t *row, Failure &failure) override
    {
        return check(std::fwrite(row, 1, rowBytes_, stream_) == rowBytes_, failure);
    }

    bool finish(Failure &failure) override
    {
        return check(std::fflush(stream_) == 0, failure);
    }

  private:
    bool check(bool written, Failure &failure)
    {
        if (!written)
            failure = systemFailure(name_, "cannot write the PBM image", errno, FLT_ERR_WRITE);
        return written;
    }

    FILE *stream_;
    std::string name_;
    size_t rowBytes_ = 0;
};

} // namespace

std::unique_ptr<RowSink> makeOwnPbmSink(FILE *stream, const std::string &name)
{
    return std::make_unique<OwnPbmSink>(stream, name);
}
