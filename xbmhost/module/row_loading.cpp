// SPDX-License-Identifier: MIT
#include "xbmhost/module/row_loading.h"

#include <cstring>

#include "common/xbm_status.h"
#include "host/host_records.h"
#include "kernel/host_palettes.h"
#include "xbmhost/picture/image_limits.h"

namespace {

// Runs the module's load and turns the rows it delivers into packed rows in the receiver's
// storage. loadRows passes the address of a LoadContext through userData, and receiveRow recovers
// it on each call, reads the palette before the first row, checks the order, writes the row and
// reports it. A failure on the host's side is recorded by stop in the shared LoadOutcome, and its
// status is returned to the module to end the load. loadRows then prefers that failure to whatever
// status the module gave.
struct LoadContext {
    const std::string *name = nullptr;
    RowReceiver *receiver = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    size_t rowBytes = 0;
    int32_t nextRow = 0;
    bool paletteRead = false;
    // The output row is (row & keepMask) | (~row & flipMask): the palette
    // says which of a bit's two values is black.
    uint8_t keepMask = 0xFF;
    uint8_t flipMask = 0x00;
    LoadOutcome *outcome = nullptr;
};

// Dark when the entry's colour bytes average below mid-grey.
bool entryIsDark(const uint8_t *entry)
{
    // The sum is compared without dividing: 127, 128 and 128 make 383 and are dark, three times
    // 128 makes 384 and is not. The entry's fourth byte is not looked at.
    return entry[0] + entry[1] + entry[2] < 3 * 128;
}

int32_t stop(LoadContext &context, Failure failure)
{
    context.outcome->failure = std::move(failure);
    context.outcome->hostFailed = true;
    return context.outcome->failure.status;
}

bool readPalette(LoadContext &context, const BitmapDescriptor *descriptor)
{
    uint8_t entries[2 * 4] = {};
    if (hostPaletteEntries(descriptor->palette, entries, 2) < 2)
        return false;
    // Entry 0 decides what clear bits become, entry 1 what set bits become. With entry 0 dark and
    // entry 1 light, flipMask is 0xFF and keepMask 0x00, so 0xA5 comes out as 0x5A; with both dark
    // every bit is set.
    context.flipMask = entryIsDark(entries) ? 0xFF : 0x00;
    context.keepMask = entryIsDark(entries + 4) ? 0xFF : 0x00;
    context.paletteRead = true;
    return true;
}

int32_t receiveRow(uintptr_t userData, BitmapDescriptor *descriptor, const uint8_t *row, int32_t,
                   int32_t rowIndex, int32_t, uintptr_t)
{
    auto &context = *reinterpret_cast<LoadContext *>(userData);
    if (!context.paletteRead && !readPalette(context, descriptor))
        return stop(context, Failure{*context.name, "the module gave the image no two-colour palette",
                                     FLT_ERR_NOT_THIS_FORMAT});
    // This must come before rowPlace: the second test catches a row past the last one, which would
    // be in sequence but has no place in the image.
    if (rowIndex != context.nextRow || rowIndex >= context.height)
        return stop(context, Failure{*context.name,
                                     "the module delivered row " + std::to_string(rowIndex) + " where row " +
                                         std::to_string(context.nextRow) + " was due",
                                     FLT_ERR_BAD_BUFFER});
    uint8_t *out = context.receiver->rowPlace(rowIndex);
    const size_t bytes = context.rowBytes;
    const uint8_t keep = context.keepMask;
    const uint8_t flip = context.flipMask;
    if (keep == 0xFF && flip == 0x00) {
        std::memcpy(out, row, bytes);
    } else {
        for (size_t i = 0; i < bytes; ++i)
            out[i] = static_cast<uint8_t>((row[i] & keep) | (~row[i] & flip));
    }
    // A width of 10 takes 2 bytes and leaves 6 spare bits, so the last byte is masked with 0xC0.
    // This comes after the flip, which can set padding bits.
    const int spare = static_cast<int>(bytes * 8 - static_cast<size_t>(context.width));
    out[bytes - 1] &= static_cast<uint8_t>(0xFF << spare);
    Failure failure;
    if (!context.receiver->rowDone(rowIndex, failure))
        return stop(context, std::move(failure));
    // Counted only once the receiver has accepted the row, so loadRows can compare nextRow with
    // the height.
    ++context.nextRow;
    return FLT_SUCCESS;
}

} // namespace

LoadOutcome loadRows(const FilterEntries &module, const char *path, const std::string &name, int32_t width,
                     int32_t height, RowReceiver &receiver)
{
    LoadOutcome outcome;
    LoadContext context;
    context.name = &name;
    context.receiver = &receiver;
    context.width = width;
    context.height = height;
    context.rowBytes = static_cast<size_t>(packedRowBytes(width));
    context.outcome = &outcome;

    BitmapDescriptor descriptor{};
    descriptor.width = width;
    descriptor.height = height;
    LoadRequest request{};
    request.path = path;
    request.descriptor = &descriptor;
    request.rowCallback = receiveRow;
    request.userData = reinterpret_cast<uintptr_t>(&context);
    outcome.status = module.load(&request);
    if (outcome.hostFailed) {
        // The module may return a status other than the one its callback gave it, so the recorded
        // one is put back.
        outcome.status = outcome.failure.status;
    } else if (outcome.status == FLT_SUCCESS && context.nextRow != height) {
        stop(context, Failure{name,
                              "the module delivered " + std::to_string(context.nextRow) + " of " +
                                  std::to_string(height) + " rows",
                              FLT_ERR_BAD_CONTENT});
        outcome.status = outcome.failure.status;
    }
    return outcome;
}
