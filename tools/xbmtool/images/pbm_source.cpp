// SPDX-License-Identifier: MIT
// PBM input through libnetpbm. libnetpbm reports errors by calling
// pm_error, which exits the process unless a jump buffer is set; every call
// into it therefore goes through a wrapper that sets one, and no C++ object
// with a destructor lives in a frame it can jump over.
#include <netpbm/pbm.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/xbm_status.h"
#include "images/image_libraries.h"
#include "images/image_limits.h"
#include "images/image_source.h"

namespace {

// libnetpbm hands its messages to a plain function with no user pointer, so
// the last one is kept here for the failure line.
char netpbmMessage[256];

extern "C" void keepNetpbmMessage(const char *message)
{
    std::snprintf(netpbmMessage, sizeof netpbmMessage, "%s", message);
    const size_t length = std::strlen(netpbmMessage);
    if (length > 0 && netpbmMessage[length - 1] == '\n')
        netpbmMessage[length - 1] = '\0';
}

extern "C" void dropNetpbmMessage(const char *) {}

void initialiseNetpbm()
{
    static bool done = false;
    if (done)
        return;
    pm_init("xbmtool", 0);
    pm_setusererrormsgfn(keepNetpbmMessage);
    pm_setusermessagefn(dropNetpbmMessage);
    done = true;
}

// Runs one libnetpbm call with a jump buffer set; false when it failed.
// call must be a lambda whose captures are references, so that the frames
// pm_error jumps over hold nothing with a destructor.
template <typename Call> bool netpbmGuarded(const Call &call)
{
    jmp_buf jump;
    jmp_buf *previous = nullptr;
    pm_setjmpbufsave(&jump, &previous);
    if (setjmp(jump) != 0) {
        pm_setjmpbuf(previous);
        return false;
    }
    call();
    pm_setjmpbuf(previous);
    return true;
}

bool readHeaderGuarded(FILE *file, int *cols, int *rows, int *format)
{
    return netpbmGuarded([&] { pbm_readpbminit(file, cols, rows, format); });
}

bool readRowGuarded(FILE *file, unsigned char *row, int cols, int format)
{
    return netpbmGuarded([&] { pbm_readpbmrow_packed(file, row, cols, format); });
}

Failure netpbmFailure(const std::string &path)
{
    return Failure{path, std::string("not a readable PBM image: ") + netpbmMessage, FLT_ERR_BAD_CONTENT};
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
        netpbmMessage[0] = '\0';
        if (!readHeaderGuarded(file_, &cols, &rows, &format_)) {
            failure = netpbmFailure(path_);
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

    bool start(Failure &) override
    {
        return true;
    }

    bool readRow(uint8_t *row, Failure &failure) override
    {
        netpbmMessage[0] = '\0';
        if (!readRowGuarded(file_, row, static_cast<int>(width_), format_)) {
            failure = netpbmFailure(path_);
            return false;
        }
        // Raw rows carry whatever the file had in the padding bits.
        const int spare = static_cast<int>(packedRowBytes(width_) * 8 - width_);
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
