// SPDX-License-Identifier: MIT
#include "module_host.h"

#include <sys/stat.h>

#include <vector>

#include "common/xbm_status.h"
#include "host/host_kernel.h"
#include "host/host_records.h"
#include "kernel/host_palettes.h"
#include "xbmhost/module/filter_library.h"
#include "xbmhost/module/row_saving.h"
#include "xbmhost/module/xbm_facts.h"

namespace interop {
namespace {

// Plays the host's part for the module under test and turns what it delivers into Bitmaps or a
// problem in words. One Module is opened on first use and shared by all calls. A load describes
// the opened file, lets receiveRow collect the packed rows, and checks row count and palette
// before it makes pixels. A save goes the other way, with BitmapSupplier packing each row when
// saveRows asks for it.
struct Module {
    Module()
    {
        Failure failure;
        // A failed open is kept as text; the load and save functions look at it before they touch
        // the library's entries.
        if (!library.open(XBM_MODULE_PATH, failure))
            error = failure.file + ": " + failure.words;
    }
    FilterLibrary library;
    std::string error;
};

const Module &module()
{
    // Built at the first call and kept until the process ends, so the library is opened once and a
    // failed open is not tried again.
    static const Module loaded;
    return loaded;
}

// The load keeps its own callback rather than loadRows, which takes any two
// colours and turns the rows to "set bit black" by whichever is darker:
// this host holds the module to white at index 0 and black at index 1 and
// reads each pixel's colour from the palette. It also records every row
// past one out of order instead of stopping, so the pixels are still
// compared with the peers'.
struct Received {
    std::vector<std::vector<uint8_t>> rows;
    std::string problem;
};

int32_t receiveRow(uintptr_t userData, BitmapDescriptor *descriptor, const uint8_t *row, int32_t,
                   int32_t rowIndex, int32_t, uintptr_t)
{
    auto *received = reinterpret_cast<Received *>(userData);
    // The number of rows so far is the index expected next. After rows 0 and 1, an index of 3
    // records "row 3 arrived in place of row 2". Only the first such fault is kept.
    if (rowIndex != static_cast<int32_t>(received->rows.size()) && received->problem.empty())
        received->problem = "row " + std::to_string(rowIndex) + " arrived in place of row " +
                            std::to_string(received->rows.size());
    const size_t rowBytes = static_cast<size_t>(descriptor->width + 7) / 8;
    // The bytes are copied, so the rows stay usable after the callback has returned. Only the
    // bytes that hold pixels are taken: 2 for width 9.
    received->rows.emplace_back(row, row + rowBytes);
    return FLT_SUCCESS;
}

bool isBlack(const uint8_t *entry)
{
    return entry[0] == 0 && entry[1] == 0 && entry[2] == 0;
}

bool isWhite(const uint8_t *entry)
{
    return entry[0] == 0xFF && entry[1] == 0xFF && entry[2] == 0xFF;
}

class BitmapSupplier : public RowSupplier {
  public:
    explicit BitmapSupplier(const Bitmap &image) : image_(image) {}

    // Packing a row from memory cannot fail, so the Failure argument is left alone.
    bool fillRow(int32_t index, uint8_t *row, Failure &) override
    {
        toMsbFirstRow(image_, index, row);
        return true;
    }

  private:
    // The image must outlive the supplier; in saveWithModule it belongs to the caller and does.
    const Bitmap &image_;
};

} // namespace

std::string moduleLoadError()
{
    return module().error;
}

LoadResult loadWithModule(const std::string &path)
{
    LoadResult result;
    const Module &m = module();
    if (!m.error.empty()) {
        result.problem = m.error;
        return result;
    }

    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        result.problem = "cannot stat " + path;
        return result;
    }
    const int32_t handle = hostOpen(path.c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle < 0) {
        result.problem = "hostOpen failed for " + path;
        return result;
    }
    XbmFacts facts;
    Failure failure;
    if (!describeOpenXbm(m.library.entries(), handle, path, st.st_size, LenientHint::Omit, facts, failure)) {
        result.infoStatus = failure.status;
        result.problem = failure.words;
        return result;
    }
    result.infoStatus = FLT_SUCCESS;
    result.infoWidth = facts.width;
    result.infoHeight = facts.height;

    // The size has to be in the descriptor before the load, because receiveRow works out the row
    // length from its width.
    BitmapDescriptor descriptor{};
    descriptor.width = facts.width;
    descriptor.height = facts.height;
    Received received;
    LoadRequest loadRequest{};
    loadRequest.path = path.c_str();
    loadRequest.descriptor = &descriptor;
    loadRequest.rowCallback = receiveRow;
    // The callback gets its target as an integer and casts it back, so received must stay in place
    // until load returns.
    loadRequest.userData = reinterpret_cast<uintptr_t>(&received);
    result.loadStatus = m.library.entries().load(&loadRequest);
    // Taken over before the status is checked, so a row order fault is reported even when the load
    // fails.
    result.problem = received.problem;
    if (result.loadStatus != FLT_SUCCESS)
        return result;
    // The pixel loop below indexes rows by y up to the height, so a missing row must end the
    // function here.
    if (received.rows.size() != static_cast<size_t>(facts.height)) {
        result.problem = std::to_string(received.rows.size()) + " rows delivered for height " +
                         std::to_string(facts.height);
        return result;
    }

    // Each entry takes four bytes, of which the colour tests look at the first three. Starting
    // from zeros, an entry that was never filled would not pass as white.
    uint8_t entries[2][4] = {};
    if (hostPaletteEntries(descriptor.palette, &entries[0][0], 2) != 2 || !isWhite(entries[0]) ||
        !isBlack(entries[1])) {
        result.problem = "the load did not set a white, black palette";
        return result;
    }

    // Colours come from the palette: index 0 white, index 1 black.
    result.image = blankBitmap(facts.width, facts.height);
    for (int y = 0; y < facts.height; ++y)
        for (int x = 0; x < facts.width; ++x) {
            // Bit 7 is the leftmost pixel: x = 10 reads byte 1 shifted right by 7 - 2 = 5. The bit
            // is a palette index, not yet a colour.
            const int index = (received.rows[y][x / 8] >> (7 - x % 8)) & 1;
            result.image.black[static_cast<size_t>(y) * facts.width + x] = isBlack(entries[index]) ? 1 : 0;
        }
    return result;
}

SaveResult saveWithModule(const std::string &path, const Bitmap &image)
{
    SaveResult result;
    const Module &m = module();
    if (!m.error.empty()) {
        // The module was never called, so a status is set here that makes callers who check only
        // the status see a failure.
        result.status = FLT_ERR_OPEN;
        result.problem = m.error;
        return result;
    }
    BitmapSupplier supplier(image);
    const SaveOutcome saved =
        saveRows(m.library.entries(), path.c_str(), path, image.width, image.height, false, supplier);
    result.status = saved.status;
    // A failure on the host's side is reported first. The row count is compared only after a
    // successful save, since a failed one may have stopped early.
    if (saved.hostFailed)
        result.problem = saved.failure.words;
    else if (saved.status == FLT_SUCCESS && saved.rowsServed != image.height)
        result.problem = shortSaveFailure(path, saved.rowsServed, image.height).words;
    return result;
}

} // namespace interop
