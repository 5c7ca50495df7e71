// SPDX-License-Identifier: MIT
// PBM input through libnetpbm, each call guarded (netpbm_calls.h).
#include <netpbm/pbm.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "common/xbm_status.h"
#include "images/image_libraries.h"
#include "xbmhost/picture/image_limits.h"
#include "images/image_source.h"
#include "images/netpbm_calls.h"

namespace {

// Reads a PBM image through libnetpbm into packed rows, straight into the caller's buffer.
// openPbmSource checks for the library and initialises it before readHeader takes the size and
// format, which readRow then needs for every row. The guard takes a plain function and one context
// pointer, so the arguments of each call travel in a small struct on the stack. The source owns
// the stream, whose position decides which row comes next.
struct HeaderCall {
    FILE *file;
    int *cols;
    int *rows;
    int *format;
};

// row is the caller's buffer and is filled in place; cols and format have to be those the header
// gave.
struct RowCall {
    FILE *file;
    unsigned char *row;
    int cols;
    int format;
};

bool readHeaderGuarded(FILE *file, int *cols, int *rows, int *format)
{
    HeaderCall call{file, cols, rows, format};
    return netpbmGuarded(
        [](void *context) {
            auto &c = *static_cast<HeaderCall *>(context);
            pbm_readpbminit(c.file, c.cols, c.rows, c.format);
        },
        &call);
}

// Packed means eight pixels to a byte, the leftmost in the top bit, so row needs
// packedRowBytes(cols) bytes.
bool readRowGuarded(FILE *file, unsigned char *row, int cols, int format)
{
    RowCall call{file, row, cols, format};
    return netpbmGuarded(
        [](void *context) {
            auto &c = *static_cast<RowCall *>(context);
            pbm_readpbmrow_packed(c.file, c.row, c.cols, c.format);
        },
        &call);
}

class PbmSource : public ImageSource {
  public:
    PbmSource(const std::string &path, FILE *file) : path_(path), file_(file) {}
    ~PbmSource() override
    {
        std::fclose(file_);
    }

    bool readHeader(Failure &failure)
    {
        int cols = 0;
        int rows = 0;
        // The size goes through locals, so width_ and height_ change only on success; format_ is
        // filled directly.
        if (!readHeaderGuarded(file_, &cols, &rows, &format_)) {
            failure = netpbmFailure(path_, "PBM");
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
        // Raw rows are packed; plain text needs a character per pixel.
        const uint64_t perRow = format_ == RPBM_FORMAT ? static_cast<uint64_t>(packedRowBytes(width_))
                                                       : static_cast<uint64_t>(width_);
        return perRow * static_cast<uint64_t>(height_);
    }

    // Rows are read straight into the row they fill.
    uint64_t mostBytesHeld() const override
    {
        return 0;
    }

    bool start(Failure &) override
    {
        return true;
    }

    bool readRow(uint8_t *row, Failure &failure) override
    {
        // The width came from an int in readHeader, so the cast back keeps its value.
        if (!readRowGuarded(file_, row, static_cast<int>(width_), format_)) {
            failure = netpbmFailure(path_, "PBM");
            return false;
        }
        // Raw rows carry whatever the file had in the padding bits.
        const int spare = static_cast<int>(packedRowBytes(width_) * 8 - width_);
        // Clears the bits past the last pixel. A width of 10 takes two bytes with 6 spare bits,
        // and the mask 0xC0 keeps the two pixels at the left; a multiple of 8 gives 0xFF and
        // changes nothing. The index needs a width of at least 1.
        row[packedRowBytes(width_) - 1] &= static_cast<uint8_t>(0xFF << spare);
        return true;
    }

  private:
    std::string path_;
    FILE *file_;
    int format_ = 0;
};

} // namespace

std::unique_ptr<ImageSource> openPbmSource(const std::string &path, FILE *file, Failure &failure)
{
    if (const char *missing = libnetpbmMissing()) {
        // No source exists yet to close the file; from its construction on, the destructor does,
        // also when the header is refused.
        std::fclose(file);
        failure = Failure{path, missing, FLT_ERR_OPEN};
        return nullptr;
    }
    initialiseNetpbm();
    auto source = std::make_unique<PbmSource>(path, file);
    if (!source->readHeader(failure))
        return nullptr;
    return source;
}
