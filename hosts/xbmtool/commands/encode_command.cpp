// SPDX-License-Identifier: MIT
// encode: the input image is served to fltSave through the prepare, get-row
// and finish callbacks, one row at a time, as the module asks for them.
#include <cstring>
#include <vector>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "xbmhost/naming/image_name.h"
#include "common/xbm_status.h"
#include "host/host_records.h"
#include "hotspot/hot_spot_lines.h"
#include "xbmhost/hotspot/hot_spot_text.h"
#include "xbmhost/picture/image_limits.h"
#include "images/image_source.h"
#include "kernel/host_write_buffering.h"
#include "output/input_spool.h"
#include "output/output_target.h"
#include "output/temp_output.h"

namespace {

// The kernel's write buffer for the save. On an 8000 x 8000 save (56 MB of
// text) 1 MiB was the fastest of 64 KiB to 16 MiB: 0.9 of the time of
// 64 KiB, 0.75 of 16 MiB, a third of unbuffered.
constexpr uint32_t kSaveBufferSize = 1024 * 1024;

// The module complements every value when byte 10 of the colour block is
// below 127.
constexpr size_t kColourBlockSize = 16;
constexpr size_t kInvertByte = 10;

struct SaveContext {
    ImageSource *source = nullptr;
    BitmapDescriptor prepared{};
    std::vector<uint8_t> row;
    uint8_t colours[kColourBlockSize] = {};
    int32_t nextRow = 0;
    Failure failure;
    bool failed = false;
};

SaveContext &contextOf(uintptr_t hostField16)
{
    return *reinterpret_cast<SaveContext *>(hostField16);
}

int32_t prepareCopy(BitmapDescriptor *, BitmapDescriptor **prepared, int32_t bitsPerPixel,
                    uintptr_t *hostField16, uint8_t **rowBuffer, int32_t, uintptr_t, uintptr_t,
                    uint8_t **colours)
{
    if (bitsPerPixel != 1)
        return FLT_ERR_BITS_PER_PIXEL;
    // The image is already 1 bit per pixel: the copy is the source read row
    // by row into one buffer.
    SaveContext &context = contextOf(*hostField16);
    *prepared = &context.prepared;
    *rowBuffer = context.row.data();
    *colours = context.colours;
    return FLT_SUCCESS;
}

int32_t fetchRow(BitmapDescriptor *, BitmapDescriptor *, uint8_t *rowBuffer, int32_t rowIndex, int32_t,
                 uintptr_t hostField16, uintptr_t, uintptr_t, uint8_t *)
{
    SaveContext &context = contextOf(hostField16);
    // Nothing may unwind through the module.
    try {
        if (rowIndex != context.nextRow) {
            context.failure = Failure{context.failure.file,
                                      "the module asked for row " + std::to_string(rowIndex) + " where row " +
                                          std::to_string(context.nextRow) + " was due",
                                      FLT_ERR_BAD_BUFFER};
        } else if (context.source->readRow(rowBuffer, context.failure)) {
            ++context.nextRow;
            return FLT_SUCCESS;
        }
    } catch (...) {
        context.failure = Failure{context.failure.file, "not enough memory", FLT_ERR_ROW_MEMORY};
    }
    context.failed = true;
    return context.failure.status;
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

struct SaveOutcome {
    int32_t status = FLT_SUCCESS; // the module's
    bool writeFailed = false;     // a write of the save failed, with errno
    int32_t writeError = 0;
};

// fltSave with the kernel buffering its writes. A buffered write can fail
// where the module never looks, in hostClose, so the kernel is asked after
// the save. Buffering is off again afterwards, for whatever the tool opens
// next.
SaveOutcome saveBuffered(const FilterModule &module, SaveRequest &request)
{
    SaveOutcome outcome;
    hostTakeWriteFailure(nullptr); // nothing from before the save counts
    hostBufferWrites(kSaveBufferSize);
    outcome.status = module.save(&request);
    hostBufferWrites(0);
    outcome.writeFailed = hostTakeWriteFailure(&outcome.writeError) != 0;
    return outcome;
}

// inBytes is -1 for a stream, whose length is known only at its end: its
// reader then fails where the rows run out instead.
bool checkSource(const std::string &in, int64_t inBytes, const ImageSource &source, Failure &failure)
{
    return checkPositiveSize(in, source.width(), source.height(), failure) &&
           checkFitsXbm(in, source.width(), source.height(), failure) &&
           (inBytes < 0 || checkFileCanHold(in, source.width(), source.height(), source.leastBytesToHold(),
                                            inBytes, failure));
}

} // namespace

bool encodeFile(const FilterModule &module, const std::string &in, const std::string &out, bool invert,
                const ToneRule &tone, const std::string &imageName, const std::string &hotSpot,
                Failure &failure)
{
    // OUT first, as a redirection would be: nothing is read from a pipe for
    // an output that cannot be written.
    OutputTarget output;
    if (!output.open(out, failure))
        return false;
    // fltSave names the image after the path it is given. It is given a
    // bare file name, from inside a private folder, so that no folder can
    // enter the name, whichever separators the module knows.
    const std::string fileName = imageFileName(imageName, in, out == "-" ? "" : output.fileName());
    const int folder = output.startNamedFile(fileName, failure);
    if (folder < 0)
        return false;

    const std::string inName = inputName(in);
    // Taken before the stream reads ahead of what it uses.
    const int64_t inBytes = inputByteSize(in);
    std::unique_ptr<ImageSource> source = openImageSource(in, tone, failure);
    int32_t x = -1;
    int32_t y = -1;
    if (source == nullptr || !checkSource(inName, inBytes, *source, failure) ||
        (!hotSpot.empty() && parseHotSpot(hotSpot, x, y) &&
         !checkHotSpotInside(inName, x, y, source->width(), source->height(), failure)) ||
        !source->start(failure))
        return false;

    SaveContext context;
    context.source = source.get();
    context.failure.file = inName;
    context.prepared.width = static_cast<int32_t>(source->width());
    context.prepared.height = static_cast<int32_t>(source->height());
    context.row.resize(static_cast<size_t>(packedRowBytes(source->width())));
    std::memset(context.colours, 0xFF, sizeof context.colours);
    context.colours[kInvertByte] = invert ? 0 : 0xFF;

    BitmapDescriptor sourceDescriptor = context.prepared; // orientation 0: rows top first
    SaveRequest request{};
    request.path = fileName.c_str();
    request.source = &sourceDescriptor;
    request.bitsPerPixel = 1;
    request.hostField16 = reinterpret_cast<uintptr_t>(&context);
    request.prepare = prepareCopy;
    request.finish = finishCopy;
    request.getRow = fetchRow;

    SaveOutcome saved;
    {
        WorkingFolder inside;
        if (!inside.enter(folder, output.name(), failure))
            return false;
        saved = saveBuffered(module, request);
    }
    if (saved.status != FLT_SUCCESS && context.failed) {
        failure = context.failure;
        return false;
    }
    if (saved.writeFailed) {
        // Whether the module saw it (FLT_ERR_WRITE) or not (a flush in
        // hostClose), with the system's reason.
        failure = systemFailure(output.name(), "cannot write the output", saved.writeError, FLT_ERR_WRITE);
        return false;
    }
    if (saved.status != FLT_SUCCESS) {
        failure = statusFailure(output.name(), saved.status);
        return false;
    }
    if (context.nextRow != context.prepared.height) {
        failure = Failure{output.name(),
                          "the module wrote " + std::to_string(context.nextRow) + " of " +
                              std::to_string(context.prepared.height) + " rows",
                          FLT_ERR_WRITE};
        return false;
    }
    if (!hotSpot.empty()) {
        WorkingFolder inside;
        if (!inside.enter(folder, output.name(), failure) ||
            !addHotSpotLines(folder, fileName, x, y, output.name(), failure))
            return false;
    }
    return output.commit(failure);
}
