// SPDX-License-Identifier: MIT
// The tool's own PBM reader: libnetpbm's rules (own_pbm.h), with failures
// that say where the file goes wrong.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "common/xbm_status.h"
#include "images/image_limits.h"
#include "images/own_pbm.h"

namespace {

// The largest width or height: libnetpbm keeps ten values of room above it
// so that a row or column number plus a little cannot overflow an int.
constexpr int64_t kLargestSide = INT_MAX - 10;

// Outside 0 to 255, so no byte of a file can be taken for it. It is neither blank nor digit, which
// lets the loops below stop at the end of the file.
constexpr int kEnd = -1;

bool isBlank(int byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

bool isDigit(int byte)
{
    return byte >= '0' && byte <= '9';
}

// Quotes a visible ASCII character and gives others in hex: 'x', but byte 0x20 for a space.
// Callers rule out kEnd first.
std::string byteText(int byte)
{
    char text[16];
    if (byte > ' ' && byte < 0x7F)
        std::snprintf(text, sizeof text, "'%c'", byte);
    else
        std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned>(byte));
    return text;
}

enum class Raster { Plain, Raw };

// readHeader leaves the stream at the first byte of the raster, and each readRow goes on from
// where the last one stopped. Rows therefore come in order, once each, and the caller stops after
// height_ of them.
class OwnPbmSource : public ImageSource {
  public:
    OwnPbmSource(const std::string &name, FILE *file) : name_(name), file_(file) {}
    ~OwnPbmSource() override
    {
        std::fclose(file_);
    }

    bool readHeader(Failure &failure)
    {
        const int first = std::getc(file_);
        // Read with getc and not nextByte, since a "#" before the magic number is no comment. The
        // second read is skipped after EOF, leaving the stream's error state as it was.
        const int second = first == EOF ? EOF : std::getc(file_);
        if (second == EOF)
            return fail(failure, endWords("before its magic number"));
        if (first != 'P' || (second != '1' && second != '4'))
            return fail(failure, "it does not begin with P1 or P4");
        raster_ = second == '1' ? Raster::Plain : Raster::Raw;
        int64_t width = 0;
        int64_t height = 0;
        // Both numbers are parsed before either is held against the largest side. With a width of
        // 2147483640 and no height, the missing height is what gets reported.
        if (!readSide("width", width, failure) || !readSide("height", height, failure))
            return false;
        if (!checkSide("width", width, failure) || !checkSide("height", height, failure))
            return false;
        width_ = width;
        height_ = height;
        return true;
    }

    // A lower bound, as blanks and comments only make plain text longer. For 10 by 3 pixels it is
    // 2 * 3 = 6 bytes raw and 30 plain. Two largest sides multiply to less than 2^62, so the
    // product fits.
    uint64_t leastBytesToHold() const override
    {
        if (width_ <= 0 || height_ <= 0)
            return 0;
        // Raw rows are packed; plain text needs a character per pixel.
        const uint64_t perRow = raster_ == Raster::Raw ? static_cast<uint64_t>(packedRowBytes(width_))
                                                       : static_cast<uint64_t>(width_);
        return perRow * static_cast<uint64_t>(height_);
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
        // For a width of 10, rowBytes is 2 and spare is 6, so the mask is 0xC0 and keeps the two
        // real pixels. With no spare bits it is 0xFF and changes nothing.
        row[rowBytes - 1] &= static_cast<uint8_t>(0xFF << spare);
        // Counted only after success, so during a read it is the index of the row in progress,
        // which the failure texts rely on.
        ++nextRow_;
        return true;
    }

  private:
    // The next byte of the header or of plain rows, a comment read as the
    // LF or CR that ends it; kEnd at the end of the file or on a read error.
    int nextByte()
    {
        // A comment also ends a number: "12#x", LF, "3" reads as a width of 12 and a height of 3.
        // One that runs to the end of the file gives kEnd.
        int byte = std::getc(file_);
        if (byte == '#') {
            do
                byte = std::getc(file_);
            while (byte != EOF && byte != '\n' && byte != '\r');
        }
        return byte == EOF ? kEnd : byte;
    }

    // An unsigned decimal number after blanks, and the one byte that ends it.
    bool readSide(const char *what, int64_t &side, Failure &failure)
    {
        int byte = nextByte();
        while (isBlank(byte))
            byte = nextByte();
        if (byte == kEnd)
            return fail(failure, endWords(std::string("before its ") + what));
        // A sign is refused here as well: for "-5" the failure names '-'.
        if (!isDigit(byte))
            return fail(failure, std::string("the ") + what + " is not an unsigned decimal number: " +
                                     byteText(byte) + " stands where its first digit should");
        side = 0;
        while (isDigit(byte)) {
            side = side * 10 + (byte - '0');
            // Tested after every digit, so side is at most INT_MAX before the next multiplication
            // and cannot overflow 64 bits, however many digits follow.
            if (side > INT_MAX)
                return fail(failure, std::string("the ") + what + " is more than " + std::to_string(INT_MAX));
            byte = nextByte();
        }
        // Any byte will do as the end, even a letter. It has been consumed by now, which is what
        // puts a P4 raster at the very next byte.
        if (byte == kEnd)
            return fail(failure, endWords(std::string("right after its ") + what +
                                          ", with no byte to end the number"));
        return true;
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
        // The loop only ever sets bits, so zeros and padding depend on this.
        std::memset(row, 0, static_cast<size_t>(packedRowBytes(width_)));
        for (int64_t x = 0; x < width_; ++x) {
            // No blank is required between pixels: "101" is three of them. Blanks after a row's
            // last pixel stay unread until the next row asks for a byte.
            int byte = nextByte();
            while (isBlank(byte))
                byte = nextByte();
            if (byte == kEnd)
                return fail(failure, endWords("in row " + rowText() + ", after " + std::to_string(x) +
                                              " of its " + std::to_string(width_) + " pixels"));
            if (byte != '0' && byte != '1')
                return fail(failure,
                            byteText(byte) + " in row " + rowText() + " where a pixel, 0 or 1, should be");
            // Pixel 10 goes into byte 1 as 0x80 >> 2 = 0x20.
            if (byte == '1')
                row[x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
        }
        return true;
    }

    bool readRawRow(uint8_t *row, size_t rowBytes, Failure &failure)
    {
        // Raw bytes bypass nextByte, because a 0x23 here is pixels and not the start of a comment.
        const size_t got = std::fread(row, 1, rowBytes, file_);
        if (got == rowBytes)
            return true;
        // A short read without end of file is a read error, for which endWords adds the system's
        // reason. The two failures below tell a file cut between rows from one cut inside a row.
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

    // "the file ends " and where, or the read error that stopped it.
    std::string endWords(const std::string &where)
    {
        // getc returns EOF for an error and for the end alike; only ferror tells them apart. errno
        // must still be the one from the failed read, so call this straight after it.
        if (std::ferror(file_))
            return std::string("reading stopped ") + where + ": " + std::strerror(errno);
        return "the file ends " + where;
    }

    // Returns false so that callers can fill the failure and leave in one statement.
    bool fail(Failure &failure, const std::string &words)
    {
        failure = Failure{name_, "not a readable PBM image: " + words, FLT_ERR_BAD_CONTENT};
        return false;
    }

    std::string name_;
    FILE *file_;
    Raster raster_ = Raster::Raw;
    int64_t nextRow_ = 0;
};

} // namespace

std::unique_ptr<ImageSource> openOwnPbmSource(const std::string &name, FILE *file, Failure &failure)
{
    // The source owns the stream from here. If the header is refused, returning destroys the
    // source, and its destructor closes the file, so the caller must not.
    auto source = std::make_unique<OwnPbmSource>(name, file);
    if (!source->readHeader(failure))
        return nullptr;
    return source;
}
