// SPDX-License-Identifier: MIT
#include <cerrno>

#include "common/xbm_status.h"
#include "images/image_limits.h"
#include "images/row_sink.h"

namespace {

// P4 rows are exactly the 1-bit rows: packed, most significant bit first,
// 1 for black.
class PbmSink : public RowSink {
  public:
    // Keeps the stream without owning it; closing it is left to the caller.
    PbmSink(FILE *stream, const std::string &name) : stream_(stream), name_(name) {}

    bool begin(int32_t width, int32_t height, Failure &failure) override
    {
        // Sets the length of every later row, so begin has to run before writeRow.
        rowBytes_ = static_cast<size_t>(packedRowBytes(width));
        // fprintf returns the number of characters written, or a negative value on error, hence
        // the comparison with 0.
        return check(std::fprintf(stream_, "P4\n%d %d\n", static_cast<int>(width), static_cast<int>(height)) >
                         0,
                     failure);
    }

    bool writeRow(const uint8_t *row, Failure &failure) override
    {
        return check(std::fwrite(row, 1, rowBytes_, stream_) == rowBytes_, failure);
    }

    bool finish(Failure &failure) override
    {
        // Rows may still sit in the stream's buffer, so success is known only after this flush.
        return check(std::fflush(stream_) == 0, failure);
    }

  private:
    bool check(bool written, Failure &failure)
    {
        // A failure is filled in only on error, while errno still belongs to the failed call.
        if (!written)
            failure = systemFailure(name_, "cannot write the PBM image", errno, FLT_ERR_WRITE);
        return written;
    }

    FILE *stream_;
    std::string name_;
    size_t rowBytes_ = 0;
};

} // namespace

std::unique_ptr<RowSink> makePbmSink(FILE *stream, const std::string &name)
{
    return std::make_unique<PbmSink>(stream, name);
}
