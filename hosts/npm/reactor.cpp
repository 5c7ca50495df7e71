// SPDX-License-Identifier: MIT
// The functions the WebAssembly reactor exports to its JavaScript layer
// (index.js). The caller copies its bytes into the buffer
// xbm_input gives, calls one of info, decode or encode, copies out the
// result or the failure, and calls xbm_release. Underneath are the module's
// own fltInfo, fltLoad and fltSave over the memory kernel, called, checked
// and explained as every host does (xbmhost/).
#include <stdint.h>
#include <string.h>

#include <string>

#include "xbmhost/naming/image_name.h"
#include "common/xbm_status.h"
#include "xbmhost/refusals/diagnosis.h"
#include "entry/flt_entry.h"
#include "xbmhost/module/row_loading.h"
#include "xbmhost/module/row_saving.h"
#include "xbmhost/module/xbm_facts.h"
#include "xbmhost/refusals/failure.h"
#include "xbmhost/refusals/xbm_text.h"
#include "xbmhost/hotspot/hot_spot_text.h"
#include "xbmhost/picture/image_limits.h"
#include "allocation.h"
#include "kernel/memory/memory_kernel.h"

#define XBM_WASM_EXPORT(name) extern "C" __attribute__((export_name(name)))

namespace {

// What the last call found; read back through the exports below.
struct Outcome {
    int32_t width = 0;
    int32_t height = 0;
    int32_t elementBits = 0;
    Failure failure;
    std::string output; // the kernel's file that holds the result
};

Outcome outcome;

// The file name in failures: the caller knows which bytes it gave.
const char kNoFile[] = "";

// The memory kernel's files: the bytes the caller gave, and the rows
// decoded from them. No image's file is named so: fltSave is given
// identifiers.
const char kInputPath[] = "input.xbm";
const char kRowsPath[] = "rows.bin";

int32_t fail(const Failure &failure)
{
    outcome.failure = failure;
    return failure.status;
}

int32_t failStatus(int32_t status)
{
    return fail(statusFailure(kNoFile, status));
}

// A refusal of the module's own, explained from the input as xbmtool
// explains it: where the text breaks the rules, or the status's words.
int32_t failExplained(Failure failure)
{
    failure.file = kNoFile;
    return fail(failure);
}

// The module's own entry points, linked in: nothing is loaded at run time.
const FilterEntries kModule = {fltInfo, fltLoad, fltSave};

// fltInfo on the input, with the checks every host makes of what it says
// before anything is allocated for the image.
int32_t describeInput()
{
    Failure failure;
    if (!checkXbmFileLength(kNoFile, memkernel::fileSize(kInputPath), failure))
        return fail(failure);
    const int32_t handle = hostOpen(kInputPath, HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle < 0)
        return failStatus(FLT_ERR_OPEN);
    XbmFacts facts;
    if (!describeOpenXbm(kModule, handle, kInputPath, memkernel::fileSize(kInputPath), LenientHint::Omit, facts,
                         failure))
        return failExplained(failure);
    // The element size, which fltInfo does not report, as every host
    // reads it from the header (0 where it cannot tell, as xbmtool info).
    const int elementBits = elementBitsOf(kInputPath);
    outcome.width = facts.width;
    outcome.height = facts.height;
    outcome.elementBits = elementBits;
    return FLT_SUCCESS;
}

// The rows, one after another, into the output.
class OutputReceiver : public RowReceiver {
  public:
    OutputReceiver(uint8_t *rows, size_t rowBytes) : rows_(rows), rowBytes_(rowBytes) {}
    uint8_t *rowPlace(int32_t index) override { return rows_ + static_cast<size_t>(index) * rowBytes_; }
    bool rowDone(int32_t, Failure &) override { return true; }

  private:
    uint8_t *rows_;
    size_t rowBytes_;
};

// The rows the caller copied in after the image name.
class InputSupplier : public RowSupplier {
  public:
    InputSupplier(const uint8_t *rows, size_t rowBytes) : rows_(rows), rowBytes_(rowBytes) {}
    bool fillRow(int32_t index, uint8_t *row, Failure &) override
    {
        memcpy(row, rows_ + static_cast<size_t>(index) * rowBytes_, rowBytes_);
        return true;
    }

  private:
    const uint8_t *rows_;
    size_t rowBytes_;
};

// The hot spot's lines put into the text fltSave wrote, as xbmtool encode
// --hot-spot puts them into its file.
int32_t addHotSpotLines(int64_t x, int64_t y)
{
    HotSpotLines lines;
    Failure failure;
    if (!hotSpotLines(kNoFile, memkernel::fileBytes(outcome.output), memkernel::fileSize(outcome.output), x, y, lines,
                      failure))
        return fail(failure);
    if (!memkernel::insertBytes(outcome.output, static_cast<uint32_t>(lines.offset),
                                  reinterpret_cast<const uint8_t *>(lines.lines.data()),
                                  static_cast<uint32_t>(lines.lines.size())))
        return failStatus(FLT_ERR_TEXT_MEMORY);
    return FLT_SUCCESS;
}

} // namespace

// Frees what the last call left and reserves size bytes of input; null when
// memory is short.
XBM_WASM_EXPORT("xbm_input") uint8_t *xbmInput(uint32_t size)
{
    wasmalloc::startRequest();
    outcome = Outcome{};
    // Counts alone: on large text the module makes hundreds of thousands
    // of reads and seeks.
    memkernel::reset(memkernel::Watch::counts);
    uint8_t *input = memkernel::reserveFile(kInputPath, size);
    if (input == nullptr)
        failStatus(FLT_ERR_TEXT_MEMORY);
    return input;
}

// The input is XBM text: its width, height and element size.
XBM_WASM_EXPORT("xbm_info") int32_t xbmInfo()
{
    return describeInput();
}

// The input is XBM text: its rows, Math.ceil(width / 8) bytes each, most
// significant bit first, a set bit black, padding bits clear, become the
// output.
XBM_WASM_EXPORT("xbm_decode") int32_t xbmDecode()
{
    int32_t status = describeInput();
    if (status != FLT_SUCCESS)
        return status;
    const size_t rowBytes = static_cast<size_t>(packedRowBytes(outcome.width));
    // No more than the text: describeInput checked that each row byte has a
    // byte of text.
    outcome.output = kRowsPath;
    uint8_t *rows = memkernel::reserveFile(kRowsPath, static_cast<uint32_t>(rowBytes) * static_cast<uint32_t>(outcome.height));
    if (rows == nullptr)
        return failStatus(FLT_ERR_ROW_MEMORY);
    OutputReceiver receiver(rows, rowBytes);
    const LoadOutcome loaded = loadRows(kModule, kInputPath, kNoFile, outcome.width, outcome.height, receiver);
    if (loaded.hostFailed)
        return fail(loaded.failure);
    if (loaded.status != FLT_SUCCESS)
        return failExplained(explainLoadFailure(kInputPath, loaded.status, LenientHint::Omit));
    return FLT_SUCCESS;
}

// The input is nameLength bytes of image name, then the image's rows as
// xbm_decode gives them; the XBM text that xbmtool encode --name NAME
// writes for them becomes the output. invert non-zero: every value
// complemented, as --invert. hotX, hotY: the hot spot, as --hot-spot X,Y;
// -1, -1 for none. The sizes and the hot spot are JavaScript numbers,
// integers that the caller checked, so that a value past 32 bits is
// refused in the tool's words rather than wrapped.
XBM_WASM_EXPORT("xbm_encode") int32_t xbmEncode(double widthNumber, double heightNumber, int32_t invert,
                                                 uint32_t nameLength, double hotX, double hotY)
{
    const int64_t wideWidth = static_cast<int64_t>(widthNumber);
    const int64_t wideHeight = static_cast<int64_t>(heightNumber);
    const int64_t spotX = static_cast<int64_t>(hotX);
    const int64_t spotY = static_cast<int64_t>(hotY);
    const bool hotSpot = spotX != -1 || spotY != -1;
    Failure failure;
    if (!checkPositiveSize(kNoFile, wideWidth, wideHeight, failure) ||
        !checkFitsXbm(kNoFile, wideWidth, wideHeight, failure) ||
        (hotSpot && !checkHotSpotInside(kNoFile, spotX, spotY, wideWidth, wideHeight, failure)))
        return fail(failure);
    const int32_t width = static_cast<int32_t>(wideWidth);
    const int32_t height = static_cast<int32_t>(wideHeight);
    if (nameLength > memkernel::fileSize(kInputPath))
        return failStatus(FLT_ERR_BAD_BUFFER);
    const char *text = reinterpret_cast<const char *>(memkernel::fileBytes(kInputPath));
    const std::string name(text, nameLength);
    const size_t rowBytes = static_cast<size_t>(packedRowBytes(width));
    // The rows must be the image's, every byte of them.
    if (static_cast<uint64_t>(memkernel::fileSize(kInputPath) - nameLength) !=
        static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(height))
        return failStatus(FLT_ERR_BAD_BUFFER);
    // The writer's layout: " 0x.. ," for each value and a line end for
    // each row, after a header of at most a few hundred bytes. Room for
    // all of it at once spares copying the text as it grows.
    const uint64_t room = 1024 + static_cast<uint64_t>(height) * (1 + 7 * static_cast<uint64_t>(rowBytes));
    const uint32_t guess = room < INT32_MAX ? static_cast<uint32_t>(room) : 0;
    // fltSave names the image after the file it writes: as xbmtool does,
    // the file is given the name made an identifier.
    const std::string fileName = imageFileName(name, "-", "");
    outcome.output = fileName;
    if (!memkernel::reserveRoom(fileName, guess))
        return failStatus(FLT_ERR_ROW_MEMORY);
    InputSupplier supplier(memkernel::fileBytes(kInputPath) + nameLength, rowBytes);
    const SaveOutcome saved = saveRows(kModule, fileName.c_str(), kNoFile, width, height, invert != 0, supplier);
    if (saved.hostFailed)
        return fail(saved.failure);
    if (saved.status != FLT_SUCCESS)
        return failStatus(saved.status);
    if (saved.rowsServed != height)
        return fail(shortSaveFailure(kNoFile, saved.rowsServed, height));
    return hotSpot ? addHotSpotLines(spotX, spotY) : FLT_SUCCESS;
}

XBM_WASM_EXPORT("xbm_width") int32_t xbmWidth()
{
    return outcome.width;
}

XBM_WASM_EXPORT("xbm_height") int32_t xbmHeight()
{
    return outcome.height;
}

XBM_WASM_EXPORT("xbm_element_bits") int32_t xbmElementBits()
{
    return outcome.elementBits;
}

XBM_WASM_EXPORT("xbm_output") const uint8_t *xbmOutput()
{
    return memkernel::fileBytes(outcome.output);
}

XBM_WASM_EXPORT("xbm_output_size") uint32_t xbmOutputSize()
{
    return memkernel::fileSize(outcome.output);
}

// The last failure's words, as xbmtool prints them; NUL-terminated.
XBM_WASM_EXPORT("xbm_failure_words") const char *xbmFailureWords()
{
    return outcome.failure.words.c_str();
}

// The status constant's name, e.g. "FLT_ERR_BAD_CONTENT"; null outside the
// status table.
XBM_WASM_EXPORT("xbm_failure_status") int32_t xbmFailureStatus()
{
    return outcome.failure.status;
}

XBM_WASM_EXPORT("xbm_status_name") const char *xbmStatusName(int32_t status)
{
    return fltStatusName(status);
}

// Whether the last call trapped for want of memory (allocation.cpp).
XBM_WASM_EXPORT("xbm_memory_short") int32_t xbmMemoryShort()
{
    return wasmalloc::memoryRanShort() ? 1 : 0;
}

XBM_WASM_EXPORT("xbm_release") void xbmRelease()
{
    outcome = Outcome{};
    memkernel::reset(memkernel::Watch::counts);
}
