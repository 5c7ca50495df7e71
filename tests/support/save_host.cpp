// SPDX-License-Identifier: MIT
#include "save_host.h"

#include <stddef.h>
#include <string.h>

#include <utility>

#include "common/xbm_status.h"
#include "entry/flt_entry.h"
#include "kernel/memory/memory_kernel.h"

namespace savehost {
namespace {

// Returned by GetRowCallback for an index it has no row for.
constexpr int32_t kNoSuchRow = -2000;

// The host of the request made last: the callbacks carry no pointer of
// their own to it.
SaveHost *current = nullptr;

// Plays the host's side of a save: three callbacks record what they are given and answer with what
// the test set in a SaveHost. The callbacks find their host through current, which request() sets,
// so request() must run before the save and the object must outlive it. A later request() on
// another SaveHost redirects the callbacks of earlier requests too. prepare lends pointers to the
// host's own descriptor, row buffer and colours, getRow copies a row into the buffer it is passed,
// and finish records the values the slots hold at the end.
int32_t prepare(BitmapDescriptor *source, BitmapDescriptor **prepared, int32_t bitsPerPixel,
                uintptr_t *hostField16, uint8_t **rowBuffer, int32_t sixth, uintptr_t hostField20,
                uintptr_t hostField24, uint8_t **colours)
{
    SaveHost *host = current;
    PrepareCall call;
    call.source = source;
    call.prepared = prepared;
    // The slots are read before the writes below, so the record keeps the caller's values and not
    // the host's.
    call.preparedOnEntry = *prepared;
    call.bitsPerPixel = bitsPerPixel;
    call.hostField16 = hostField16;
    call.hostField16OnEntry = *hostField16;
    call.rowBuffer = rowBuffer;
    call.rowBufferOnEntry = *rowBuffer;
    call.sixth = sixth;
    call.hostField20 = hostField20;
    call.hostField24 = hostField24;
    call.colours = colours;
    call.coloursOnEntry = *colours;
    // Counted at the time of the call, so a test can tell whether a file was opened before prepare
    // ran.
    call.openCalls = memkernel::calls(memkernel::Service::open);
    host->prepareCalls.push_back(call);
    host->log.push_back("prepare");

    *hostField16 = kHostField16AfterPrepare;
    // A flag left false keeps the caller's value in its slot, which lets a test hold back one
    // pointer at a time.
    if (host->setPrepared)
        *prepared = &host->prepared;
    if (host->setRowBuffer)
        *rowBuffer = host->rowBuffer.data();
    if (host->setColours)
        *colours = host->colours.data();
    return host->prepareStatus;
}

int32_t getRow(BitmapDescriptor *source, BitmapDescriptor *prepared, uint8_t *rowBuffer, int32_t rowIndex,
               int32_t fifth, uintptr_t hostField16, uintptr_t hostField20, uintptr_t hostField24,
               uint8_t *colours)
{
    SaveHost *host = current;
    GetRowCall call;
    call.source = source;
    call.prepared = prepared;
    call.rowBuffer = rowBuffer;
    call.rowIndex = rowIndex;
    call.fifth = fifth;
    call.hostField16 = hostField16;
    call.hostField20 = hostField20;
    call.hostField24 = hostField24;
    call.colours = colours;
    call.openHandles = memkernel::stats().openHandles;
    host->getRowCalls.push_back(call);
    host->log.push_back("row " + std::to_string(rowIndex));

    // The planned failure is tested before the range check, so it also works for an index that has
    // no row.
    if (rowIndex == host->failRowIndex)
        return host->failRowStatus;
    if (rowIndex < 0 || static_cast<size_t>(rowIndex) >= host->rows.size() || rowBuffer == nullptr)
        return kNoSuchRow;
    const std::vector<uint8_t> &row = host->rows[static_cast<size_t>(rowIndex)];
    // The copy is capped by the host's own buffer: a 10-byte row with an 8-byte buffer gives 8
    // bytes. A shorter row leaves the rest of the buffer as it was.
    const size_t size = row.size() < host->rowBuffer.size() ? row.size() : host->rowBuffer.size();
    if (size > 0)
        memcpy(rowBuffer, row.data(), size);
    return FLT_SUCCESS;
}

int32_t finish(BitmapDescriptor *source, BitmapDescriptor **prepared, uintptr_t *hostField16,
               uint8_t **rowBuffer, uint8_t **colours)
{
    SaveHost *host = current;
    FinishCall call;
    call.source = source;
    call.prepared = prepared;
    call.preparedValue = *prepared;
    call.hostField16 = hostField16;
    call.rowBuffer = rowBuffer;
    call.rowBufferValue = *rowBuffer;
    call.colours = colours;
    call.coloursValue = *colours;
    call.openHandles = memkernel::stats().openHandles;
    host->finishCalls.push_back(call);
    host->log.push_back("finish");
    // The result is ignored; a value no caller would pass on shows if it is not.
    return -3000;
}

} // namespace

SaveHost::SaveHost(int32_t width, int32_t height, std::vector<std::vector<uint8_t>> rowData)
    : rows(std::move(rowData))
{
    prepared.width = width;
    prepared.height = height;
}

SaveRequest SaveHost::request(const char *path, int32_t bitsPerPixel)
{
    // A rowBufferSize of zero means the longest row decides: rows of 3 and 5 bytes give 5.
    size_t size = rowBufferSize;
    if (size == 0) {
        for (const std::vector<uint8_t> &row : rows)
            size = row.size() > size ? row.size() : size;
    }
    // At least one byte is kept, so data() points at a real element even without rows. The 0xA5
    // fill makes bytes that no row wrote stand out from zeros.
    rowBuffer.assign(size == 0 ? 1 : size, 0xA5);
    current = this;

    SaveRequest r;
    memset(&r, 0, sizeof r);
    r.path = path;
    r.source = &source;
    r.bitsPerPixel = bitsPerPixel;
    r.hostField16 = kHostField16;
    r.hostField20 = kHostField20;
    r.hostField24 = kHostField24;
    r.prepare = prepare;
    r.finish = finish;
    r.getRow = getRow;
    return r;
}

int32_t SaveHost::save(const char *path, int32_t bitsPerPixel)
{
    // This request ends with the call, so a test that compares addresses inside it has to keep a
    // request of its own.
    SaveRequest r = request(path, bitsPerPixel);
    return fltSave(&r);
}

std::vector<int32_t> SaveHost::rowIndices() const
{
    std::vector<int32_t> indices;
    for (const GetRowCall &call : getRowCalls)
        indices.push_back(call.rowIndex);
    return indices;
}

uintptr_t *hostField16Address(SaveRequest *request)
{
    // offsetof counts bytes, hence the cast: adding it to a SaveRequest pointer would step by
    // whole requests.
    return reinterpret_cast<uintptr_t *>(reinterpret_cast<unsigned char *>(request) +
                                         offsetof(SaveRequest, hostField16));
}

} // namespace savehost
