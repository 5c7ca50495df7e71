// SPDX-License-Identifier: MIT
#include "xbmhost/module/row_saving.h"

#include <cstring>

#include "common/xbm_status.h"
#include "host/host_kernel.h"
#include "host/host_records.h"
#include "xbmhost/picture/image_limits.h"

namespace {

// The module complements every value when byte 10 of the colour block is
// below 127.
constexpr size_t kColourBlockSize = 16;
constexpr size_t kInvertByte = 10;

// The state one save shares with its callbacks. saveRows puts its address in hostField16 and
// contextOf recovers it; prepareCopy lends the module the descriptor, row buffer and colour block
// kept here, fetchRow fills the buffer and advances nextRow, and finishCopy takes the pointers
// back without freeing anything.
struct SaveContext {
    const std::string *name = nullptr;
    RowSupplier *supplier = nullptr;
    BitmapDescriptor prepared{};
    uint8_t *row = nullptr;
    size_t rowBytes = 0;
    uint8_t lastByteMask = 0xFF; // the pixels of a row's last byte
    uint8_t colours[kColourBlockSize] = {};
    int32_t nextRow = 0;
    SaveOutcome *outcome = nullptr;
};

SaveContext &contextOf(uintptr_t hostField16)
{
    return *reinterpret_cast<SaveContext *>(hostField16);
}

int32_t prepareCopy(BitmapDescriptor *, BitmapDescriptor **prepared, int32_t bitsPerPixel,
                    uintptr_t *hostField16, uint8_t **rowBuffer, int32_t, uintptr_t, uintptr_t,
                    uint8_t **colours)
{
    // Any other depth is refused before an output is set, as no conversion is done here.
    if (bitsPerPixel != 1)
        return FLT_ERR_BITS_PER_PIXEL;
    // The image is already 1 bit per pixel: the copy is the source read row
    // by row into one buffer.
    SaveContext &context = contextOf(*hostField16);
    *prepared = &context.prepared;
    *rowBuffer = context.row;
    *colours = context.colours;
    return FLT_SUCCESS;
}

int32_t fetchRow(BitmapDescriptor *, BitmapDescriptor *, uint8_t *rowBuffer, int32_t rowIndex, int32_t,
                 uintptr_t hostField16, uintptr_t, uintptr_t, uint8_t *)
{
    SaveContext &context = contextOf(hostField16);
    SaveOutcome &outcome = *context.outcome;
    // Rows must be asked for once each, from 0 upwards. A repeated or skipped row ends the save
    // before the supplier is called.
    if (rowIndex != context.nextRow) {
        outcome.failure = Failure{*context.name,
                                  "the module asked for row " + std::to_string(rowIndex) + " where row " +
                                      std::to_string(context.nextRow) + " was due",
                                  FLT_ERR_BAD_BUFFER};
    } else if (context.supplier->fillRow(rowIndex, rowBuffer, outcome.failure)) {
        rowBuffer[context.rowBytes - 1] &= context.lastByteMask;
        ++context.nextRow;
        return FLT_SUCCESS;
    }
    // Both failing cases arrive here: a row out of order, with the failure made above, and a
    // refusal by the supplier, with the failure fillRow set.
    outcome.hostFailed = true;
    return outcome.failure.status;
}

int32_t finishCopy(BitmapDescriptor *, BitmapDescriptor **prepared, uintptr_t *, uint8_t **rowBuffer,
                   uint8_t **colours)
{
    // The buffers belong to the context, which outlives the save.
    *prepared = nullptr;
    *rowBuffer = nullptr;
    *colours = nullptr;
    return FLT_SUCCESS;
}

} // namespace

SaveOutcome saveRows(const FilterEntries &module, const char *path, const std::string &name, int32_t width,
                     int32_t height, bool invert, RowSupplier &supplier)
{
    SaveOutcome outcome;
    SaveContext context;
    context.name = &name;
    context.supplier = &supplier;
    context.outcome = &outcome;
    context.prepared.width = width;
    context.prepared.height = height;
    context.rowBytes = static_cast<size_t>(packedRowBytes(width));
    // A width of 10 takes 2 bytes, so 0xFF is shifted by 6 and cut to 0xC0, keeping the two pixels
    // of the last byte. A width that is a multiple of 8 shifts by 0 and keeps the whole byte.
    context.lastByteMask = static_cast<uint8_t>(0xFF << (context.rowBytes * 8 - static_cast<size_t>(width)));
    std::memset(context.colours, 0xFF, sizeof context.colours);
    // 0 lies below the module's limit of 127 and 0xFF above it, so this byte alone switches the
    // complement on or off.
    context.colours[kInvertByte] = invert ? 0 : 0xFF;
    // From the host kernel, as the module's own buffers are: no exception
    // to catch, whatever the host's language.
    context.row = static_cast<uint8_t *>(hostAlloc(static_cast<uint32_t>(context.rowBytes)));
    // The module has not been called yet, so no output was begun and there is nothing to free.
    if (context.row == nullptr) {
        outcome.status = FLT_ERR_ROW_MEMORY;
        outcome.hostFailed = true;
        outcome.failure = Failure{name, "not enough memory", FLT_ERR_ROW_MEMORY};
        return outcome;
    }

    BitmapDescriptor source = context.prepared; // orientation 0: rows top first
    SaveRequest request{};
    request.path = path;
    request.source = &source;
    request.bitsPerPixel = 1;
    request.hostField16 = reinterpret_cast<uintptr_t>(&context);
    request.prepare = prepareCopy;
    request.finish = finishCopy;
    request.getRow = fetchRow;
    // The callbacks run inside this call and reach context, source and the row buffer through
    // pointers, so all three must live until it returns; the buffer is freed only afterwards.
    outcome.status = module.save(&request);
    hostFree(context.row);
    // The count is handed back without being compared with height here; shortSaveFailure words the
    // failure for a caller that finds it short.
    outcome.rowsServed = context.nextRow;
    return outcome;
}

Failure shortSaveFailure(const std::string &name, int32_t rowsServed, int32_t height)
{
    return Failure{name, "the module wrote " + std::to_string(rowsServed) + " of " + std::to_string(height) + " rows",
                   FLT_ERR_WRITE};
}
