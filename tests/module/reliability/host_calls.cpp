// SPDX-License-Identifier: MIT
#include "host_calls.h"

#include <stdio.h>
#include <string.h>

#include "common/xbm_header.h"
#include "common/xbm_status.h"
#include "entry/flt_entry.h"

namespace hostcalls {
namespace {

// Plays the host for one info, load or save call and turns what happens into a record that a test
// can compare. A load's callback finds its state through userData, the save callbacks through the
// source descriptor; both write into the result that load or save returns. Wrong arguments only
// set badCallbackArguments, so the run goes on and the test still gets the whole sequence.
// savedRows and xbmText work out expected rows and file text without calling the entry points.
constexpr uint8_t kFill = 0xC7;
constexpr uintptr_t kHostValue = 0x600DF00D;

// Mirrors the bits of a byte, so bit k lands on bit 7 - k: 0x01 gives 0x80 and 0x06 gives 0x60.
// XBM keeps the leftmost pixel in the lowest bit, while the rows here keep it in the highest.
uint8_t reverseBits(uint8_t value)
{
    uint8_t out = 0;
    for (int k = 0; k < 8; ++k)
        if (value & (1u << k))
            out = static_cast<uint8_t>(out | (0x80u >> k));
    return out;
}

// State for one load, reached from the callback through userData. load fills it by position, so a
// change in the order of these fields must be made there too.
struct LoadHost {
    LoadResult *result;
    FaultProbe probe;
    // Worked out from the width given to load, not from anything the callback receives; it decides
    // how many bytes are copied from each row pointer.
    int32_t rowBytes;
    int32_t stopAt;
    int32_t stopStatus;
};

int32_t receiveRow(uintptr_t userData, BitmapDescriptor *descriptor, const uint8_t *row, int32_t flags,
                   int32_t rowIndex, int32_t one, uintptr_t hostValue)
{
    LoadHost *host = reinterpret_cast<LoadHost *>(userData);
    LoadResult *result = host->result;
    // The descriptor must be the very object load passed in, not a copy with equal contents.
    if (descriptor != &result->descriptor || one != 1 || hostValue != kHostValue)
        result->badCallbackArguments = true;
    if (host->probe != nullptr && host->probe())
        ++result->callbacksAfterFault;
    // The bytes are copied because the test looks at them after the load has returned. A width
    // that gives no bytes or a negative count stores an empty row, which still counts as
    // delivered.
    result->rows.emplace_back(row, row + (host->rowBytes > 0 ? host->rowBytes : 0));
    result->flags.push_back(flags);
    result->indices.push_back(rowIndex);
    // Checked after recording, so the row that stops the load is in the result as well: with
    // stopAt 2 and ascending indices, rows 0, 1 and 2 are kept.
    if (rowIndex == host->stopAt)
        return host->stopStatus;
    return FLT_SUCCESS;
}

// The host's side of a save. The source descriptor comes first, so the
// callbacks find the host from the source pointer they are given.
struct SaveHost {
    // Must stay the first member, because hostOf casts the address of this descriptor straight to
    // the SaveHost.
    BitmapDescriptor source{};
    BitmapDescriptor prepared{};
    Row rowBuffer;
    uint8_t colours[16] = {};
    const SaveImage *image = nullptr;
    SaveResult *result = nullptr;
    FaultProbe probe = nullptr;
    // Goes into the request by value; prepare and finish get a pointer to it and get-row the
    // value, and each compares it with this copy.
    uintptr_t field16 = 0x16161616;
};

SaveHost *hostOf(BitmapDescriptor *source)
{
    return reinterpret_cast<SaveHost *>(source);
}

void noteCallback(SaveHost *host)
{
    if (host->probe != nullptr && host->probe())
        ++host->result->callbacksAfterFault;
}

// Hands out the prepared descriptor, row buffer and colour block, all owned by the SaveHost on
// save's stack. The three output pointers must arrive null, and they are set only on the success
// path.
int32_t prepareCopy(BitmapDescriptor *source, BitmapDescriptor **prepared, int32_t bitsPerPixel,
                    uintptr_t *hostField16, uint8_t **rowBuffer, int32_t one, uintptr_t hostField20,
                    uintptr_t hostField24, uint8_t **colours)
{
    SaveHost *host = hostOf(source);
    ++host->result->prepareCalls;
    noteCallback(host);
    if (bitsPerPixel != 1 || one != 1 || hostField20 != 0x20 || hostField24 != 0x24 ||
        *hostField16 != host->field16 || *prepared != nullptr || *rowBuffer != nullptr || *colours != nullptr)
        host->result->badCallbackArguments = true;
    // Leaves before any output pointer is set, so a finish call after a refused prepare finds
    // nulls and finishSawPrepared stays false.
    if (host->image->prepareStatus != FLT_SUCCESS)
        return host->image->prepareStatus;
    host->prepared.width = host->image->width;
    host->prepared.height = host->image->height;
    host->prepared.orientation = host->image->preparedOrientation;
    // The module reads at most the row length it passes the writer.
    const int32_t rowBytes = xbmRowBytes(host->image->width);
    // One byte more than the row, so the buffer is never empty, even for a width of 0. fetchRow
    // takes that byte off again. The vector is not resized after this, which keeps the pointer
    // given out here valid.
    host->rowBuffer.assign(static_cast<size_t>(rowBytes > 0 ? rowBytes : 0) + 1, 0);
    host->colours[10] = host->image->colourByte;
    *prepared = &host->prepared;
    *rowBuffer = host->rowBuffer.data();
    *colours = host->colours;
    return FLT_SUCCESS;
}

int32_t fetchRow(BitmapDescriptor *source, BitmapDescriptor *prepared, uint8_t *rowBuffer, int32_t rowIndex,
                 int32_t one, uintptr_t hostField16, uintptr_t hostField20, uintptr_t hostField24,
                 uint8_t *colours)
{
    SaveHost *host = hostOf(source);
    SaveResult *result = host->result;
    noteCallback(host);
    if (prepared != &host->prepared || rowBuffer != host->rowBuffer.data() || one != 1 ||
        hostField16 != host->field16 || hostField20 != 0x20 || hostField24 != 0x24 ||
        colours != host->colours || rowIndex < 0 || rowIndex >= savedRowCount(*host->image))
        result->badCallbackArguments = true;
    // Counts calls from 0, whatever row is asked for. With four rows saved in descending order,
    // getRowFailsAt 1 fails the call for row 2. The failing call is counted and its row index
    // recorded too.
    const int32_t position = result->getRowCalls++;
    result->rowOrder.push_back(rowIndex);
    if (position == host->image->getRowFailsAt)
        return host->image->getRowStatus;
    const size_t size = host->rowBuffer.size() - 1;
    // Clears the row first, so a missing or short image row reads as zeros and nothing is left
    // from the row before.
    memset(rowBuffer, 0, size);
    if (rowIndex >= 0 && static_cast<size_t>(rowIndex) < host->image->rows.size()) {
        const Row &row = host->image->rows[static_cast<size_t>(rowIndex)];
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes. Longer rows are cut to the buffer's row length.
        if (!row.empty())
            memcpy(rowBuffer, row.data(), row.size() < size ? row.size() : size);
    }
    return FLT_SUCCESS;
}

int32_t finishCopy(BitmapDescriptor *source, BitmapDescriptor **prepared, uintptr_t *hostField16,
                   uint8_t **rowBuffer, uint8_t **colours)
{
    SaveHost *host = hostOf(source);
    SaveResult *result = host->result;
    ++result->finishCalls;
    if (*hostField16 != host->field16)
        result->badCallbackArguments = true;
    // Has to be read before the pointers are cleared below.
    result->finishSawPrepared =
        *prepared == &host->prepared && *rowBuffer == host->rowBuffer.data() && *colours == host->colours;
    *prepared = nullptr;
    *rowBuffer = nullptr;
    *colours = nullptr;
    return FLT_SUCCESS;
}

} // namespace

InfoResult describe(const std::string &path)
{
    InfoResult result;
    // The pattern makes a write by fltInfo visible: the comparison at the end finds any byte that
    // differs from it.
    memset(&result.info, kFill, sizeof result.info);
    const int32_t handle = hostOpen(path.c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    // infoUntouched keeps its default of true here, as fltInfo has not run.
    if (handle < 0) {
        result.status = FLT_ERR_OPEN;
        return result;
    }
    InfoRequest request{};
    request.fileHandle = handle;
    request.fileInfo = &result.info;
    result.status = fltInfo(&request);
    hostClose(handle);
    FileInfo pattern;
    memset(&pattern, kFill, sizeof pattern);
    result.infoUntouched = memcmp(&pattern, &result.info, sizeof pattern) == 0;
    return result;
}

LoadResult load(const std::string &path, int32_t width, int32_t height, FaultProbe probe, int32_t stopAt,
                int32_t stopStatus)
{
    LoadResult result;
    result.descriptor.width = width;
    result.descriptor.height = height;
    // host and result are locals whose addresses go into the request, so they serve only callbacks
    // made before fltLoad returns.
    LoadHost host{&result, probe, xbmRowBytes(width), stopAt, stopStatus};
    LoadRequest request{};
    request.path = path.c_str();
    request.descriptor = &result.descriptor;
    request.rowCallback = receiveRow;
    request.hostValue = kHostValue;
    request.userData = reinterpret_cast<uintptr_t>(&host);
    result.status = fltLoad(&request);
    return result;
}

SaveResult save(const std::string &path, const SaveImage &image, FaultProbe probe)
{
    SaveResult result;
    SaveHost host;
    host.source.orientation = image.sourceOrientation;
    host.image = &image;
    host.result = &result;
    host.probe = probe;

    SaveRequest request;
    memset(&request, 0, sizeof request);
    request.path = path.c_str();
    request.source = &host.source;
    request.bitsPerPixel = image.bitsPerPixel;
    request.hostField16 = host.field16;
    // The callbacks expect exactly these two numbers, so a change here must be made in prepareCopy
    // and fetchRow as well.
    request.hostField20 = 0x20;
    request.hostField24 = 0x24;
    request.prepare = prepareCopy;
    request.finish = finishCopy;
    request.getRow = fetchRow;
    result.status = fltSave(&request);
    return result;
}

// A transposed orientation swaps the sides for the count: an image 300 wide and 40 high then has
// 300 rows, otherwise 40.
int32_t savedRowCount(const SaveImage &image)
{
    return FLT_ORIENTATION_IS_TRANSPOSED(image.preparedOrientation) ? image.width : image.height;
}

std::vector<int32_t> savedRowOrder(const SaveImage &image)
{
    std::vector<int32_t> order;
    const int32_t count = savedRowCount(image);
    // With three rows the order is 0, 1, 2 for source orientation 0 and 2, 1, 0 for any other
    // value.
    for (int32_t n = 0; n < count; ++n)
        order.push_back(image.sourceOrientation == 0 ? n : count - 1 - n);
    return order;
}

Rows savedRows(const SaveImage &image)
{
    const int32_t rowBytes = xbmRowBytes(image.width);
    const size_t length = static_cast<size_t>(rowBytes > 0 ? rowBytes : 0);
    // Complementing turns 0x0F into 0xF0. It covers the whole row, so bytes absent from the image
    // come out as 0xFF and unused bits at the row's end are flipped too.
    const uint8_t mask = image.colourByte < 127 ? 0xFF : 0x00;
    Rows rows;
    for (int32_t index : savedRowOrder(image)) {
        Row row(length, 0);
        if (static_cast<size_t>(index) < image.rows.size()) {
            const Row &source = image.rows[static_cast<size_t>(index)];
            for (size_t c = 0; c < length && c < source.size(); ++c)
                row[c] = source[c];
        }
        for (uint8_t &byte : row)
            byte = static_cast<uint8_t>(byte ^ mask);
        rows.push_back(row);
    }
    return rows;
}

// Each row must hold at least xbmRowBytes(width) bytes, since they are read without a length
// check.
std::string xbmText(const std::string &name, int32_t width, int32_t height, const Rows &rows, bool wide)
{
    std::string text = "#define " + name + "_width " + std::to_string(width) + "\n#define " + name +
                       "_height " + std::to_string(height) + "\nstatic unsigned " +
                       (wide ? "short " : "char ") + name + "_bits[] = {\n";
    const int32_t rowBytes = xbmRowBytes(width);
    char value[16];
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row &row = rows[r];
        for (int32_t c = 0; c < rowBytes; c += wide ? 2 : 1) {
            const uint8_t low = row[static_cast<size_t>(c)];
            // The second byte of a pair goes into the upper half: bytes 0x80 0x01 become 0x8001
            // when wide and 0x01, 0x80 otherwise. With an odd row length the last value has a zero
            // upper half.
            const uint8_t high = c + 1 < rowBytes ? row[static_cast<size_t>(c) + 1] : 0;
            if (wide)
                snprintf(value, sizeof value, " 0x%04x,", reverseBits(low) | (reverseBits(high) << 8));
            else
                snprintf(value, sizeof value, " 0x%02x,", reverseBits(low));
            text += value;
        }
        text += "\n";
    }
    text += "};\n";
    return text;
}

} // namespace hostcalls
