// SPDX-License-Identifier: MIT
// encode: the input image is served to fltSave through the prepare, get-row
// and finish callbacks, one row at a time, as the module asks for them.
#include "commands/command_line.h"
#include "commands/commands.h"
#include "xbmhost/naming/image_name.h"
#include "common/xbm_status.h"
#include "xbmhost/module/row_saving.h"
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

// Each row read from the image source as the module asks for it.
class SourceSupplier : public RowSupplier {
  public:
    SourceSupplier(ImageSource &source, const std::string &name) : source_(source), name_(name) {}

    bool fillRow(int32_t, uint8_t *row, Failure &failure) override
    {
        // Nothing may unwind through the module.
        try {
            return source_.readRow(row, failure);
        } catch (...) {
            failure = Failure{name_, "not enough memory", FLT_ERR_ROW_MEMORY};
            return false;
        }
    }

  private:
    ImageSource &source_;
    const std::string &name_;
};

struct BufferedSave {
    SaveOutcome saved;
    bool writeFailed = false; // a write of the save failed, with errno
    int32_t writeError = 0;
};

// fltSave with the kernel buffering its writes. A buffered write can fail
// where the module never looks, in hostClose, so the kernel is asked after
// the save. Buffering is off again afterwards, for whatever the tool opens
// next.
BufferedSave saveBuffered(const FilterModule &module, const std::string &fileName, const std::string &inName,
                          const ImageSource &image, bool invert, RowSupplier &supplier)
{
    BufferedSave outcome;
    hostTakeWriteFailure(nullptr); // nothing from before the save counts
    hostBufferWrites(kSaveBufferSize);
    outcome.saved = saveRows(module.entries(), fileName.c_str(), inName, static_cast<int32_t>(image.width()),
                             static_cast<int32_t>(image.height()), invert, supplier);
    hostBufferWrites(0);
    outcome.writeFailed = hostTakeWriteFailure(&outcome.writeError) != 0;
    return outcome;
}

// inBytes is -1 for a stream, whose length is known only at its end: its
// reader then fails where the rows run out instead, having grown its
// buffers only as far as the rows came, within the memory limit.
bool checkSource(const std::string &in, int64_t inBytes, const ImageSource &source, Failure &failure)
{
    const int64_t width = source.width();
    const int64_t height = source.height();
    // Beside the reader's own, the row that the save serves the module.
    const auto held = [&] { return source.mostBytesHeld() + static_cast<uint64_t>(packedRowBytes(width)); };
    return checkPositiveSize(in, width, height, failure) && checkFitsXbm(in, width, height, failure) &&
           (inBytes < 0 || checkFileCanHold(in, width, height, source.leastBytesToHold(), inBytes, failure)) &&
           checkMemoryLimit(in, width, height, held(), failure);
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

    SourceSupplier supplier(*source, inName);
    BufferedSave saved;
    {
        WorkingFolder inside;
        if (!inside.enter(folder, output.name(), failure))
            return false;
        saved = saveBuffered(module, fileName, inName, *source, invert, supplier);
    }
    if (saved.saved.hostFailed) {
        failure = saved.saved.failure;
        return false;
    }
    if (saved.writeFailed) {
        // Whether the module saw it (FLT_ERR_WRITE) or not (a flush in
        // hostClose), with the system's reason.
        failure = systemFailure(output.name(), "cannot write the output", saved.writeError, FLT_ERR_WRITE);
        return false;
    }
    if (saved.saved.status != FLT_SUCCESS) {
        failure = statusFailure(output.name(), saved.saved.status);
        return false;
    }
    if (saved.saved.rowsServed != static_cast<int32_t>(source->height())) {
        failure = shortSaveFailure(output.name(), saved.saved.rowsServed, static_cast<int32_t>(source->height()));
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
