// decode: fltInfo for the size, then fltLoad, each row going straight from
// the module's callback to the output.
#include <cstdio>
#include <vector>

#include "commands.h"
#include "common/xbm_status.h"
#include "diagnosis.h"
#include "host/host_records.h"
#include "image_limits.h"
#include "kernel/host_palettes.h"
#include "row_sink.h"
#include "temp_output.h"
#include "xbm_facts.h"

namespace {

// What one load carries from loadInto to the row callback, which reaches it through the request's
// userData. It lives on loadInto's stack, so the pointer holds only while that call runs.
struct LoadContext {
    std::string in;
    RowSink *sink = nullptr;
    int32_t width = 0;
    // The row due next, and so also the number of rows the sink has taken; loadInto compares it
    // with the height at the end.
    int32_t nextRow = 0;
    bool paletteRead = false;
    // The output row is (row & keepMask) | (~row & flipMask): the palette
    // says which of a bit's two values is black.
    uint8_t keepMask = 0xFF;
    uint8_t flipMask = 0x00;
    // One packed output row, sized once by loadInto and overwritten for each row.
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
    // Two entries of four bytes each; entryIsDark reads the first three bytes of an entry.
    uint8_t entries[2 * 4] = {};
    if (hostPaletteEntries(descriptor->palette, entries, 2) < 2) {
        context.failure =
            Failure{context.in, "the module gave the image no two-colour palette", FLT_ERR_NOT_THIS_FORMAT};
        return false;
    }
    // A set output bit means a dark pixel. With entry 0 dark and entry 1 light, flipMask is 0xFF
    // and keepMask 0x00, so the row byte 0xA0 becomes 0x5F; the other way round it stays 0xA0. Two
    // dark entries turn every byte into 0xFF, two light ones into 0x00.
    context.flipMask = entryIsDark(entries) ? 0xFF : 0x00;
    context.keepMask = entryIsDark(entries + 4) ? 0xFF : 0x00;
    context.paletteRead = true;
    return true;
}

// Converts one row and hands it to the sink. The result goes back to the module: FLT_SUCCESS, or
// the status of the failure recorded in the context.
int32_t deliverRow(LoadContext &context, const BitmapDescriptor *descriptor, const uint8_t *row,
                   int32_t rowIndex)
{
    // Read at the first row and not before the load, because loadInto starts with an empty
    // descriptor and the module supplies the palette. Later rows reuse the masks.
    if (!context.paletteRead && !readPalette(context, descriptor))
        return context.failure.status;
    // The sink is given no row number, so rows have to arrive as 0, 1, 2 and so on; a skipped or
    // repeated one would shift the rest of the picture.
    if (rowIndex != context.nextRow) {
        context.failure = Failure{context.in,
                                  "the module delivered row " + std::to_string(rowIndex) + " where row " +
                                      std::to_string(context.nextRow) + " was due",
                                  FLT_ERR_BAD_BUFFER};
        return context.failure.status;
    }
    const size_t bytes = context.out.size();
    for (size_t i = 0; i < bytes; ++i)
        context.out[i] = static_cast<uint8_t>((row[i] & context.keepMask) | (~row[i] & context.flipMask));
    // A width of 10 in 2 bytes leaves 6 spare bits, and 0xFF << 6 cut to a byte is 0xC0. The mask
    // clears the padding at the low end of the last byte, which flipping may have set.
    const int spare = static_cast<int>(bytes * 8 - static_cast<size_t>(context.width));
    context.out[bytes - 1] &= static_cast<uint8_t>(0xFF << spare);
    if (!context.sink->writeRow(context.out.data(), context.failure))
        return context.failure.status;
    // Counted only after the sink has accepted the row, so a failed write does not pass for a
    // delivered row.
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
        // Tells loadInto that the load stopped because of this side, so that it reports the
        // context's failure and does not look for a cause in the file.
        context.failed = status != FLT_SUCCESS;
        return status;
    } catch (...) {
        context.failure = Failure{context.in, "not enough memory", FLT_ERR_ROW_MEMORY};
        context.failed = true;
        return context.failure.status;
    }
}

bool loadInto(const FilterModule &module, const std::string &in, const XbmFacts &facts, RowSink &sink,
              Failure &failure)
{
    if (!sink.begin(facts.width, facts.height, failure))
        return false;
    LoadContext context;
    context.in = in;
    context.sink = &sink;
    context.width = facts.width;
    context.out.resize(static_cast<size_t>(packedRowBytes(facts.width)));

    BitmapDescriptor descriptor{};
    descriptor.width = facts.width;
    descriptor.height = facts.height;
    LoadRequest request{};
    request.path = in.c_str();
    request.descriptor = &descriptor;
    request.rowCallback = receiveRow;
    request.userData = reinterpret_cast<uintptr_t>(&context);

    const int32_t status = module.loadImage(&request);
    if (status != FLT_SUCCESS) {
        failure = context.failed ? context.failure : explainLoadFailure(in, status);
        return false;
    }
    // A success status does not show that each row came, so the count is checked before the sink
    // may finish the image.
    if (context.nextRow != facts.height) {
        failure = Failure{in,
                          "the module delivered " + std::to_string(context.nextRow) + " of " +
                              std::to_string(facts.height) + " rows",
                          FLT_ERR_BAD_CONTENT};
        return false;
    }
    return sink.finish(failure);
}

std::unique_ptr<RowSink> makeSink(DecodeTarget target, FILE *stream, const std::string &name)
{
    // Anything but Png is written as PBM, standard output included.
    return target == DecodeTarget::Png ? makePngSink(stream, name) : makePbmSink(stream, name);
}

bool decode(const FilterModule &module, const std::string &in, const std::string &out, DecodeTarget target,
            Failure &failure)
{
    XbmFacts facts;
    if (!describeXbm(module, in, facts, failure))
        return false;
    if (target == DecodeTarget::StandardOutput) {
        // Standard output cannot be put back: a failure midway leaves what
        // was written.
        auto sink = makeSink(target, stdout, "standard output");
        return loadInto(module, in, facts, *sink, failure);
    }
    TempFile temp;
    if (!temp.create(out, failure))
        return false;
    // Declared after temp and so destroyed before it, while the stream it was given still has its
    // owner.
    auto sink = makeSink(target, temp.stream(), out);
    // commit runs only when the sink has finished without failure, so a partial image is not
    // committed under the output name.
    return loadInto(module, in, facts, *sink, failure) && temp.commit(failure);
}

// Only text is folded to lower case, so suffix must be given in lower case: "A.PNG" ends with
// ".png", but nothing with a letter would match ".PNG".
bool endsWith(const std::string &text, const char *suffix)
{
    const std::string tail(suffix);
    if (text.size() < tail.size())
        return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char c = text[text.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != tail[i])
            return false;
    }
    return true;
}

} // namespace

// Returns false and leaves target alone when the name is neither "-" nor ends in a known suffix.
bool decodeTargetFor(const std::string &out, DecodeTarget &target)
{
    if (out == "-")
        target = DecodeTarget::StandardOutput;
    else if (endsWith(out, ".pbm"))
        target = DecodeTarget::Pbm;
    else if (endsWith(out, ".png"))
        target = DecodeTarget::Png;
    else
        return false;
    return true;
}

int runDecode(const FilterModule &module, const std::string &in, const std::string &out, DecodeTarget target)
{
    Failure failure;
    if (decode(module, in, out, target, failure))
        return 0;
    reportFailure(failure);
    return 1;
}
