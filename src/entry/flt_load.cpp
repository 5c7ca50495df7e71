// SPDX-License-Identifier: MIT
#include "common/xbm_status.h"
#include "entry/flt_entry.h"
#include "host/host_kernel.h"
#include "read/xbm_read.h"

namespace {

// White at index 0, black at index 1: a set bit is black.
constexpr uint8_t kPaletteEntries[8] = {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00};

// Marks where a row stands in the delivery. In a one-row image, row 0 carries both the first and
// the last flag.
int32_t rowFlags(const BitmapDescriptor *descriptor, int32_t rowIndex)
{
    // The orientation is read again for every row: the host may change it.
    const int32_t rowCount = FLT_ORIENTATION_IS_TRANSPOSED(descriptor->orientation)
                                 ? descriptor->width
                                 : descriptor->height;
    int32_t flags = FLT_ROW_FLAGS_ALWAYS;
    if (rowIndex == 0)
        flags |= FLT_ROW_FLAG_FIRST;
    // Compared in 64 bits, so that subtracting 1 cannot overflow for any rowCount the host leaves
    // there.
    if (static_cast<int64_t>(rowIndex) == static_cast<int64_t>(rowCount) - 1)
        flags |= FLT_ROW_FLAG_LAST;
    return flags;
}

// Every row passes through the same buffer, so the callback must use or copy it before returning.
// The first status other than success, from the reader or the callback, stops the loop and is
// returned unchanged.
int32_t deliverRows(const LoadRequest *request, int32_t handle, const XbmHeader *header,
                    uint8_t *row, int32_t rowBytes)
{
    BitmapDescriptor *descriptor = request->descriptor;
    if (hostSeek(handle, header->dataOffset, HOST_SEEK_SET) < 0)
        return FLT_ERR_SEEK;
    // The height is read again on each pass; zero or less delivers nothing and still succeeds.
    for (int32_t i = 0; i < descriptor->height; ++i) {
        int32_t status = xbmReadRow(handle, header, row, rowBytes, header->elementType);
        if (status != FLT_SUCCESS)
            return status;
        status = request->rowCallback(request->userData, descriptor, row, rowFlags(descriptor, i), i, 1,
                                      request->hostValue);
        if (status != FLT_SUCCESS)
            return status;
    }
    return FLT_SUCCESS;
}

} // namespace

// The row length and row count come from the host's descriptor, not from the header just read, so
// the host must set width and height before the call. Once the file is open, every outcome runs on
// to hostClose.
extern "C" int32_t fltLoad(LoadRequest *request)
{
    if (request->path == nullptr)
        return FLT_ERR_NO_FILE_NAME;
    const int32_t handle = hostOpen(request->path, HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle < 0)
        return FLT_ERR_OPEN;

    XbmHeader header{};
    int32_t status = xbmReadHeader(handle, &header);
    if (status == FLT_SUCCESS) {
        BitmapDescriptor *descriptor = request->descriptor;
        descriptor->orientation = 0;
        descriptor->hostField48 = 2;
        descriptor->hostField36 = 2;
        descriptor->palette = hostCreatePalette(kPaletteEntries, 2);

        // Width 10 gives 2 bytes; widths -7 to 0 give 0 and still go on to the allocation.
        const int32_t rowBytes = xbmRowBytes(descriptor->width);
        uint8_t *row = nullptr;
        // No row fits a width below -7. The division truncates, so widths
        // -8 to -14 would still give 0: test the width, not the length.
        if (descriptor->width < -7)
            status = FLT_ERR_BAD_BUFFER;
        else if ((row = static_cast<uint8_t *>(hostAlloc(static_cast<uint32_t>(rowBytes)))) == nullptr)
            status = FLT_ERR_ROW_MEMORY;
        else
            status = deliverRows(request, handle, &header, row, rowBytes);
        // Still null when the width was refused or the allocation failed.
        if (row != nullptr)
            hostFree(row);
    }
    hostClose(handle);
    return status;
}
