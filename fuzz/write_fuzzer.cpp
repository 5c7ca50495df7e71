// SPDX-License-Identifier: MIT
// The write path: width, height, orientations, colour byte, path and row
// bytes from the input. First each row through the row writer with either
// staging: the pieces and bytes must be the same. Then fltSave; when it
// succeeds, fltInfo and fltLoad of what it wrote must give back the size and
// the rows, in the order and count the save used.
#include <string>
#include <vector>

#include "common/xbm_header.h"
#include "common/xbm_status.h"
#include "fuzz_checks.h"
#include "host_calls.h"
#include "kernel/memory/memory_kernel.h"
#include "write/row_staging.h"

namespace {

using fuzzchecks::require;
using fuzzchecks::statusText;

// Input layout: width (2 bytes, signed), height (1, signed), prepared
// orientation, source orientation, colour byte, flags, path length, path,
// then row bytes.
constexpr size_t kFixedBytes = 8;
constexpr int32_t kMaxWidth = 2048;
constexpr int32_t kMaxTransposedWidth = 256;

class Input {
  public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    uint8_t byte()
    {
        return at_ < size_ ? data_[at_++] : 0;
    }
    std::string text(size_t length)
    {
        std::string out;
        while (length-- > 0 && at_ < size_)
            out += static_cast<char>(data_[at_++]);
        return out;
    }
    size_t left() const
    {
        return size_ - at_;
    }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

// One row written on a fresh kernel: the status, the count of each
// hostWrite and the text.
struct WrittenRow {
    int32_t status;
    std::vector<uint32_t> writeCounts;
    std::string text;
};

WrittenRow writeRow(const XbmHeader &header, const std::vector<uint8_t> &row, bool last, XbmStaging staging)
{
    memkernel::reset();
    const int32_t handle = hostOpen("row.xbm", HOST_OPEN_WRITE_FLAGS, HOST_OPEN_WRITE_MODE);
    require(handle >= 0, "the in-memory file cannot be created");
    WrittenRow written{};
    written.status = xbmWriteRowStaged(handle, &header, row.data(), static_cast<int32_t>(row.size()),
                                       last ? 1 : 0, staging);
    hostClose(handle);
    fuzzchecks::requireKernelClean("xbmWriteRowStaged");
    written.writeCounts = memkernel::stats().writeCounts;
    written.text = memkernel::fileContents("row.xbm");
    return written;
}

void checkStagingsAgree(const hostcalls::SaveImage &image)
{
    XbmHeader header{};
    header.width = image.width;
    header.invert = image.colourByte & 1;
    const int32_t rowBytes = xbmRowBytes(image.width);
    for (size_t r = 0; r < image.rows.size(); ++r) {
        // A row the input ran short of is zero bytes, as the save reads it.
        std::vector<uint8_t> row = image.rows[r];
        if (rowBytes > 0 && row.size() < static_cast<size_t>(rowBytes))
            row.resize(static_cast<size_t>(rowBytes), 0);
        const bool last = r + 1 == image.rows.size();
        const WrittenRow table = writeRow(header, row, last, XbmStaging::table);
        const WrittenRow ssse3 = writeRow(header, row, last, XbmStaging::ssse3);
        const std::string what = "row " + std::to_string(r) + " of width " + std::to_string(image.width);
        require(table.status == ssse3.status, what + ": the stagings return different statuses");
        require(table.writeCounts == ssse3.writeCounts, what + ": the stagings write different pieces");
        require(table.text == ssse3.text, what + ": the stagings write different text");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < kFixedBytes)
        return 0;
    Input in(data, size);
    hostcalls::SaveImage image;
    const int16_t width = static_cast<int16_t>(in.byte() | (in.byte() << 8));
    image.width = width % kMaxWidth;
    image.height = static_cast<int8_t>(in.byte());
    image.preparedOrientation = in.byte() % 10;
    image.sourceOrientation = in.byte() % 4;
    image.colourByte = in.byte();
    const uint8_t flags = in.byte();
    if (flags == 0xFF)
        image.bitsPerPixel = 8;
    if (FLT_ORIENTATION_IS_TRANSPOSED(image.preparedOrientation))
        image.width %= kMaxTransposedWidth;
    std::string path = in.text(in.byte() % 80);
    path = path.substr(0, path.find('\0'));

    const int32_t rowCount = hostcalls::savedRowCount(image);
    const int32_t rowBytes = xbmRowBytes(image.width);
    for (int32_t r = 0; r < rowCount && rowBytes > 0; ++r) {
        const std::string row = in.text(static_cast<size_t>(rowBytes));
        image.rows.emplace_back(row.begin(), row.end());
    }

    checkStagingsAgree(image);

    memkernel::reset();
    const hostcalls::SaveResult saved = hostcalls::save(path, image);
    fuzzchecks::requireKnownStatus(saved.status, "fltSave");
    fuzzchecks::requireKernelClean("fltSave");
    require(!saved.badCallbackArguments, "fltSave passed bad callback arguments");

    int32_t expected = FLT_SUCCESS;
    if (image.bitsPerPixel != 1)
        expected = FLT_ERR_BITS_PER_PIXEL;
    else if (image.width < 0 && rowCount > 0)
        expected = FLT_ERR_BAD_BUFFER; // the row length a negative width gives is too short
    require(saved.status == expected,
            "fltSave returned " + statusText(saved.status) + ", expected " + statusText(expected));
    if (expected == FLT_ERR_BITS_PER_PIXEL) {
        require(saved.prepareCalls == 0 && saved.finishCalls == 0, "callbacks ran for a bad bits per pixel");
        return 0;
    }
    require(saved.prepareCalls == 1 && saved.finishCalls == 1 && saved.finishSawPrepared,
            "fltSave did not prepare and finish once");
    if (saved.status != FLT_SUCCESS)
        return 0;
    require(saved.rowOrder == hostcalls::savedRowOrder(image), "fltSave fetched rows out of order");

    // Read back what was written.
    const std::string text = memkernel::fileContents(path);
    memkernel::reset();
    memkernel::putFile(path, text);
    const hostcalls::InfoResult info = hostcalls::describe(path);
    fuzzchecks::requireKernelClean("fltInfo");
    const bool describable = image.width != 0 && image.height != 0;
    if (!describable) {
        require(info.status == FLT_ERR_NOT_THIS_FORMAT,
                "fltInfo of a zero-sized save returned " + statusText(info.status));
        return 0;
    }
    require(info.status == FLT_SUCCESS, "fltInfo of a saved file returned " + statusText(info.status));
    require(info.info.width == image.width && info.info.height == image.height,
            "fltInfo reports another size than was saved");

    memkernel::reset();
    memkernel::putFile(path, text);
    const hostcalls::LoadResult loaded = hostcalls::load(path, image.width, rowCount);
    fuzzchecks::requireKernelClean("fltLoad");
    if (rowCount > 0) {
        require(loaded.status == FLT_SUCCESS,
                "fltLoad of a saved file returned " + statusText(loaded.status));
        require(loaded.rows == hostcalls::savedRows(image), "fltLoad gave back other rows than were saved");
    } else {
        // Only the header was written; a load of no rows succeeds unless no
        // row fits the width at all.
        const int32_t want = image.width < -7 ? FLT_ERR_BAD_BUFFER : FLT_SUCCESS;
        require(loaded.status == want, "fltLoad of a header-only file returned " + statusText(loaded.status));
        require(loaded.rows.empty(), "fltLoad delivered rows from a header-only file");
    }
    return 0;
}
