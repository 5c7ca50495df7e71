// SPDX-License-Identifier: MIT
// The tool's own PBM reader: libnetpbm's rules (own_pbm.h), with failures
// that say where the file goes wrong.
#include <climits>
#include <cstdio>
#include <cstring>

#include "common/xbm_status.h"
#include "xbmhost/picture/image_limits.h"
#include "images/own_netpbm_text.h"
#include "images/own_pbm.h"

namespace {

// The largest width or height: libnetpbm keeps ten values of room above it
// so that a row or column number plus a little cannot overflow an int.
constexpr int64_t kLargestSide = INT_MAX - 10;

constexpr int kEnd = NetpbmText::kEnd;

enum class Raster { Plain, Raw };

class OwnPbmSource : public ImageSource {
  public:
    OwnPbmSource(const std::string &name, FILE *file) : name_(name), file_(file), text_(file) {}
    ~OwnPbmSource() override
    {
        std::fclose(file_);
    }

    bool readHeader(Failure &failure)
    {
        const int first = std::getc(file_);
        const int second = first == EOF ? EOF : std::getc(file_);
        if (second == EOF)
            return fail(failure, endWords("before its magic number"));
        if (first != 'P' || (second != '1' && second != '4'))
            return fail(failure, "it does not begin with P1 or P4");
        raster_ = second == '1' ? Raster::Plain : Raster::Raw;
        int64_t width = 0;
        int64_t height = 0;
        if (!readSide("width", width, failure) || !readSide("height", height, failure))
            return false;
        if (!checkSide("width", width, failure) || !checkSide("height", height, failure))
            return false;
        width_ = width;
        height_ = height;
        return true;
    }

    uint64_t leastBytesToHold() const override
    {
        if (width_ <= 0 || height_ <= 0)
            return 0;
        // Raw rows are packed; plain text needs a character per pixel.
        const uint64_t perRow = raster_ == Raster::Raw ? static_cast<uint64_t>(packedRowBytes(width_))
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
        const size_t rowBytes = static_cast<size_t>(packedRowBytes(width_));
        const bool read =
            raster_ == Raster::Raw ? readRawRow(row, rowBytes, failure) : readPlainRow(row, failure);
        if (!read)
            return false;
        // Raw rows carry whatever the file had in the padding bits.
        const int spare = static_cast<int>(static_cast<int64_t>(rowBytes) * 8 - width_);
        row[rowBytes - 1] &= static_cast<uint8_t>(0xFF << spare);
        ++nextRow_;
        return true;
    }

  private:
    bool readSide(const char *what, int64_t &side, Failure &failure)
    {
        std::string words;
        return text_.readNumber(what, side, words) || fail(failure, words);
    }

    bool checkSide(const char *what, int64_t side, Failure &failure)
    {
        if (side <= kLargestSide)
            return true;
        return fail(failure, std::string("the ") + what + " " + std::to_string(side) +
                                 " is more than the largest, " + std::to_string(kLargestSide));
    }

    bool readPlainRow(uint8_t *row, Failure &failure)
    {
        std::memset(row, 0, static_cast<size_t>(packedRowBytes(width_)));
        for (int64_t x = 0; x < width_; ++x) {
            const int byte = text_.nextWord();
            if (byte == kEnd)
                return fail(failure, endWords("in row " + rowText() + ", after " + std::to_string(x) +
                                              " of its " + std::to_string(width_) + " pixels"));
            if (byte != '0' && byte != '1')
                return fail(failure, netpbmByteText(byte) + " in row " + rowText() +
                                         " where a pixel, 0 or 1, should be");
            if (byte == '1')
                row[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
        }
        return true;
    }

    bool readRawRow(uint8_t *row, size_t rowBytes, Failure &failure)
    {
        const size_t got = std::fread(row, 1, rowBytes, file_);
        if (got == rowBytes)
            return true;
        if (!std::feof(file_))
            return fail(failure, endWords("in row " + rowText()));
        if (got == 0)
            return fail(failure, "the file ends after " + std::to_string(nextRow_) + " of its " +
                                     std::to_string(height_) + " rows");
        return fail(failure, "the file ends in row " + rowText() + ", after " + std::to_string(got) +
                                 " of its " + std::to_string(rowBytes) + " bytes");
    }

    std::string rowText() const
    {
        return std::to_string(nextRow_ + 1) + " of " + std::to_string(height_);
    }

    std::string endWords(const std::string &where)
    {
        return text_.endWords(where);
    }

    bool fail(Failure &failure, const std::string &words)
    {
        failure = Failure{name_, "not a readable PBM image: " + words, FLT_ERR_BAD_CONTENT};
        return false;
    }

    std::string name_;
    FILE *file_;
    NetpbmText text_;
    Raster raster_ = Raster::Raw;
    int64_t nextRow_ = 0;
};

} // namespace

std::unique_ptr<ImageSource> openOwnPbmSource(const std::string &name, FILE *file, Failure &failure)
{
    auto source = std::make_unique<OwnPbmSource>(name, file);
    if (!source->readHeader(failure))
        return nullptr;
    return source;
}
