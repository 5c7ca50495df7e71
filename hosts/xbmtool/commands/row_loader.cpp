// SPDX-License-Identifier: MIT
#include "commands/row_loader.h"

#include <vector>

#include "common/xbm_status.h"
#include "xbmhost/refusals/diagnosis.h"
#include "host/host_records.h"
#include "xbmhost/picture/image_limits.h"
#include "kernel/host_palettes.h"

namespace {

struct LoadContext {
    std::string name;
    RowSink *sink = nullptr;
    int32_t width = 0;
    int32_t nextRow = 0;
    bool paletteRead = false;
    // The output row is (row & keepMask) | (~row & flipMask): the palette
    // says which of a bit's two values is black.
    uint8_t keepMask = 0xFF;
    uint8_t flipMask = 0x00;
    std::vector<uint8_t> out;
    Failure failure;
    bool failed = false;
};

// Dark when the entry's colour bytes average below mid-grey.
bool entryIsDark(const uint8_t *entry)
{
    return entry[0] + entry[1] + entry[2] < 3 * 128;
}

bool readPalette(LoadContext &context, const BitmapDescriptor *descriptor)
{
    uint8_t entries[2 * 4] = {};
    if (hostPaletteEntries(descriptor->palette, entries, 2) < 2) {
        context.failure =
            Failure{context.name, "the module gave the image no two-colour palette", FLT_ERR_NOT_THIS_FORMAT};
        return false;
    }
    context.flipMask = entryIsDark(entries) ? 0xFF : 0x00;
    context.keepMask = entryIsDark(entries + 4) ? 0xFF : 0x00;
    context.paletteRead = true;
    return true;
}

int32_t deliverRow(LoadContext &context, const BitmapDescriptor *descriptor, const uint8_t *row,
                   int32_t rowIndex)
{
    if (!context.paletteRead && !readPalette(context, descriptor))
        return context.failure.status;
    if (rowIndex != context.nextRow) {
        context.failure = Failure{context.name,
                                  "the module delivered row " + std::to_string(rowIndex) + " where row " +
                                      std::to_string(context.nextRow) + " was due",
                                  FLT_ERR_BAD_BUFFER};
        return context.failure.status;
    }
    const size_t bytes = context.out.size();
    for (size_t i = 0; i < bytes; ++i)
        context.out[i] = static_cast<uint8_t>((row[i] & context.keepMask) | (~row[i] & context.flipMask));
    const int spare = static_cast<int>(bytes * 8 - static_cast<size_t>(context.width));
    context.out[bytes - 1] &= static_cast<uint8_t>(0xFF << spare);
    if (!context.sink->writeRow(context.out.data(), context.failure))
        return context.failure.status;
    ++context.nextRow;
    return FLT_SUCCESS;
}

int32_t receiveRow(uintptr_t userData, BitmapDescriptor *descriptor, const uint8_t *row, int32_t,
                   int32_t rowIndex, int32_t, uintptr_t)
{
    auto &context = *reinterpret_cast<LoadContext *>(userData);
    // Nothing may unwind through the module.
    try {
        const int32_t status = deliverRow(context, descriptor, row, rowIndex);
        context.failed = status != FLT_SUCCESS;
        return status;
    } catch (...) {
        context.failure = Failure{context.name, "not enough memory", FLT_ERR_ROW_MEMORY};
        context.failed = true;
        return context.failure.status;
    }
}

} // namespace

bool loadRowsInto(const FilterModule &module, const std::string &path, const std::string &name,
                  const XbmFacts &facts, RowSink &sink, Failure &failure)
{
    if (!sink.begin(facts.width, facts.height, failure))
        return false;
    LoadContext context;
    context.name = name;
    context.sink = &sink;
    context.width = facts.width;
    context.out.resize(static_cast<size_t>(packedRowBytes(facts.width)));

    BitmapDescriptor descriptor{};
    descriptor.width = facts.width;
    descriptor.height = facts.height;
    LoadRequest request{};
    request.path = path.c_str();
    request.descriptor = &descriptor;
    request.rowCallback = receiveRow;
    request.userData = reinterpret_cast<uintptr_t>(&context);

    const int32_t status = module.loadImage(&request);
    if (status != FLT_SUCCESS) {
        if (context.failed) {
            failure = context.failure;
        } else {
            // The diagnosis reads the file the module read.
            failure = explainLoadFailure(path, status, LenientHint::Offer);
            failure.file = name;
        }
        return false;
    }
    if (context.nextRow != facts.height) {
        failure = Failure{name,
                          "the module delivered " + std::to_string(context.nextRow) + " of " +
                              std::to_string(facts.height) + " rows",
                          FLT_ERR_BAD_CONTENT};
        return false;
    }
    return sink.finish(failure);
}
