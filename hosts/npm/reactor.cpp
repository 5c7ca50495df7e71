// SPDX-License-Identifier: MIT
// The functions the WebAssembly reactor exports to its JavaScript layer
// (hosts/npm/index.js). The caller copies its bytes into the buffer
// xbm_input gives, calls one of info, decode or encode, copies out the
// result or the failure, and calls xbm_release. Underneath are the module's
// own fltInfo, fltLoad and fltSave over the memory kernel, with the tool's
// checks, and its words and diagnosis for what is refused.
#include <stdint.h>
#include <string.h>

#include <string>

#include "commands/image_name.h"
#include "common/xbm_status.h"
#include "diagnosis/diagnosis.h"
#include "entry/flt_entry.h"
#include "failure.h"
#include "hotspot/hot_spot_text.h"
#include "images/image_limits.h"
#include "kernel/memory/memory_kernel.h"
#include "read/xbm_read.h"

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

// fltInfo on the input, with the checks xbmtool makes of what it says
// before anything is allocated for the image.
int32_t describeInput()
{
    Failure failure;
    if (!checkXbmFileLength(kNoFile, memkernel::fileSize(kInputPath), failure))
        return fail(failure);
    const int32_t handle = hostOpen(kInputPath, HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle < 0)
        return failStatus(FLT_ERR_OPEN);
    FileInfo info{};
    InfoRequest request{};
    request.fileHandle = handle;
    request.fileInfo = &info;
    int32_t status = fltInfo(&request);
    XbmHeader header{};
    // The element size, which fltInfo does not report, as the module's
    // header reader decides it.
    if (status == FLT_SUCCESS)
        status = xbmReadHeader(handle, &header);
    hostClose(handle);
    if (status != FLT_SUCCESS)
        return failExplained(explainInfoFailure(kInputPath, status, LenientHint::Omit));
    if (!checkPositiveSize(kNoFile, info.width, info.height, failure))
        return fail(failure);
    // Every byte of a row takes at least one character of text.
    const uint64_t least =
        static_cast<uint64_t>(packedRowBytes(info.width)) * static_cast<uint64_t>(info.height);
    if (!checkFileCanHold(kNoFile, info.width, info.height, least, memkernel::fileSize(kInputPath), failure))
        return fail(failure);
    outcome.width = info.width;
    outcome.height = info.height;
    outcome.elementBits = header.elementType != 0 ? 8 : 16;
    return FLT_SUCCESS;
}

struct LoadContext {
    uint8_t *rows = nullptr;
    uint32_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t nextRow = 0;
    // The output row is (row & keepMask) | (~row & flipMask): the palette
    // says which of a bit's two values is black.
    uint8_t keepMask = 0xFF;
    uint8_t flipMask = 0x00;
    bool paletteRead = false;
    bool failed = false;
};

// Dark when the entry's colour bytes average below mid-grey.
bool entryIsDark(const uint8_t *entry)
{
    return entry[0] + entry[1] + entry[2] < 3 * 128;
}

int32_t receiveRow(uintptr_t userData, BitmapDescriptor *, const uint8_t *row, int32_t, int32_t rowIndex,
                   int32_t, uintptr_t)
{
    LoadContext &context = *reinterpret_cast<LoadContext *>(userData);
    if (!context.paletteRead) {
        const uint8_t *entries = memkernel::lastPalette();
        if (entries == nullptr) {
            context.failed = true;
            return fail(Failure{kNoFile, "the module gave the image no two-colour palette",
                                FLT_ERR_NOT_THIS_FORMAT});
        }
        context.flipMask = entryIsDark(entries) ? 0xFF : 0x00;
        context.keepMask = entryIsDark(entries + 4) ? 0xFF : 0x00;
        context.paletteRead = true;
    }
    if (rowIndex != context.nextRow || rowIndex >= context.height) {
        context.failed = true;
        return fail(Failure{kNoFile,
                            "the module delivered row " + std::to_string(rowIndex) + " where row " +
                                std::to_string(context.nextRow) + " was due",
                            FLT_ERR_BAD_BUFFER});
    }
    uint8_t *out = context.rows + static_cast<size_t>(rowIndex) * context.rowBytes;
    const uint8_t keep = context.keepMask;
    const uint8_t flip = context.flipMask;
    if (keep == 0xFF && flip == 0x00) {
        memcpy(out, row, context.rowBytes);
    } else {
        for (uint32_t i = 0; i < context.rowBytes; ++i)
            out[i] = static_cast<uint8_t>((row[i] & keep) | (~row[i] & flip));
    }
    const int spare = static_cast<int>(context.rowBytes * 8 - static_cast<uint32_t>(context.width));
    out[context.rowBytes - 1] &= static_cast<uint8_t>(0xFF << spare);
    ++context.nextRow;
    return FLT_SUCCESS;
}

struct SaveContext {
    const uint8_t *rows = nullptr;
    uint32_t rowBytes = 0;
    uint8_t lastByteMask = 0xFF; // the pixels of a row's last byte
    int32_t height = 0;
    BitmapDescriptor prepared{};
    uint8_t *row = nullptr;
    // The module complements every value when byte 10 of the colour block
    // is below 127.
    uint8_t colours[16] = {};
};

SaveContext &saveContextOf(uintptr_t hostField16)
{
    return *reinterpret_cast<SaveContext *>(hostField16);
}

int32_t prepareCopy(BitmapDescriptor *, BitmapDescriptor **prepared, int32_t bitsPerPixel,
                    uintptr_t *hostField16, uint8_t **rowBuffer, int32_t, uintptr_t, uintptr_t,
                    uint8_t **colours)
{
    if (bitsPerPixel != 1)
        return FLT_ERR_BITS_PER_PIXEL;
    SaveContext &context = saveContextOf(*hostField16);
    *prepared = &context.prepared;
    *rowBuffer = context.row;
    *colours = context.colours;
    return FLT_SUCCESS;
}

int32_t fetchRow(BitmapDescriptor *, BitmapDescriptor *, uint8_t *rowBuffer, int32_t rowIndex, int32_t,
                 uintptr_t hostField16, uintptr_t, uintptr_t, uint8_t *)
{
    const SaveContext &context = saveContextOf(hostField16);
    if (rowIndex < 0 || rowIndex >= context.height)
        return FLT_ERR_BAD_BUFFER;
    memcpy(rowBuffer, context.rows + static_cast<size_t>(rowIndex) * context.rowBytes, context.rowBytes);
    // Padding bits are no pixels: as xbmtool's image readers, clear them.
    rowBuffer[context.rowBytes - 1] &= context.lastByteMask;
    return FLT_SUCCESS;
}

int32_t finishCopy(BitmapDescriptor *, BitmapDescriptor **prepared, uintptr_t *, uint8_t **rowBuffer,
                   uint8_t **colours)
{
    *prepared = nullptr;
    *rowBuffer = nullptr;
    *colours = nullptr;
    return FLT_SUCCESS;
}

// The hot spot's lines put into the text fltSave wrote, as xbmtool encode
// --hot-spot puts them into its file.
int32_t addHotSpotLines(int64_t x, int64_t y)
{
    HotSpotLines lines;
    Failure failure;
    if (!hotSpotLines(kNoFile, memkernel::fileBytes(outcome.output), memkernel::fileSize(outcome.output), x,
                      y, lines, failure))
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
    LoadContext context;
    context.width = outcome.width;
    context.height = outcome.height;
    context.rowBytes = static_cast<uint32_t>(packedRowBytes(outcome.width));
    // No more than the text: describeInput checked that each row byte has a
    // byte of text.
    outcome.output = kRowsPath;
    context.rows =
        memkernel::reserveFile(kRowsPath, context.rowBytes * static_cast<uint32_t>(outcome.height));
    if (context.rows == nullptr)
        return failStatus(FLT_ERR_ROW_MEMORY);

    BitmapDescriptor descriptor{};
    descriptor.width = outcome.width;
    descriptor.height = outcome.height;
    LoadRequest request{};
    request.path = kInputPath;
    request.descriptor = &descriptor;
    request.rowCallback = receiveRow;
    request.userData = reinterpret_cast<uintptr_t>(&context);
    status = fltLoad(&request);
    if (status != FLT_SUCCESS)
        return context.failed ? status : failExplained(explainLoadFailure(kInputPath, status, LenientHint::Omit));
    if (context.nextRow != outcome.height)
        return fail(Failure{kNoFile,
                            "the module delivered " + std::to_string(context.nextRow) + " of " +
                                std::to_string(outcome.height) + " rows",
                            FLT_ERR_BAD_CONTENT});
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
    SaveContext context;
    context.rows = memkernel::fileBytes(kInputPath) + nameLength;
    context.rowBytes = static_cast<uint32_t>(packedRowBytes(width));
    context.height = height;
    // The rows must be the image's, every byte of them.
    if (static_cast<uint64_t>(memkernel::fileSize(kInputPath) - nameLength) !=
        static_cast<uint64_t>(context.rowBytes) * static_cast<uint64_t>(height))
        return failStatus(FLT_ERR_BAD_BUFFER);
    context.lastByteMask = static_cast<uint8_t>(0xFF << (context.rowBytes * 8 - static_cast<uint32_t>(width)));
    context.prepared.width = width;
    context.prepared.height = height;
    memset(context.colours, 0xFF, sizeof context.colours);
    context.colours[10] = invert != 0 ? 0 : 0xFF;
    // fltSave names the image after the file it writes: as xbmtool does,
    // the file is given the name made an identifier.
    const std::string fileName = imageFileName(name, "-", "");
    outcome.output = fileName;
    context.row = static_cast<uint8_t *>(hostAlloc(context.rowBytes));
    // The writer's layout: " 0x.. ," for each value and a line end for
    // each row, after a header of at most a few hundred bytes. Room for
    // all of it at once spares copying the text as it grows.
    const uint64_t room =
        1024 + static_cast<uint64_t>(height) * (1 + 7 * static_cast<uint64_t>(context.rowBytes));
    const uint32_t guess = room < INT32_MAX ? static_cast<uint32_t>(room) : 0;
    if (context.row == nullptr || !memkernel::reserveRoom(fileName, guess)) {
        hostFree(context.row);
        return failStatus(FLT_ERR_ROW_MEMORY);
    }

    BitmapDescriptor source = context.prepared; // orientation 0: rows top first
    SaveRequest request{};
    request.path = fileName.c_str();
    request.source = &source;
    request.bitsPerPixel = 1;
    request.hostField16 = reinterpret_cast<uintptr_t>(&context);
    request.prepare = prepareCopy;
    request.finish = finishCopy;
    request.getRow = fetchRow;
    const int32_t status = fltSave(&request);
    hostFree(context.row);
    if (status != FLT_SUCCESS)
        return failStatus(status);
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

XBM_WASM_EXPORT("xbm_release") void xbmRelease()
{
    outcome = Outcome{};
    memkernel::reset(memkernel::Watch::counts);
}
