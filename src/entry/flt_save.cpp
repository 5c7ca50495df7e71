// SPDX-License-Identifier: MIT
#include <stddef.h>
#include <string.h>

#include "common/xbm_status.h"
#include "entry/flt_entry.h"
#include "entry/xbm_entry.h"
#include "host/host_kernel.h"
#include "write/xbm_write.h"

namespace {

// One shorter than the header writer's limit: at 222 the array line fills a
// whole 255-byte chunk of the line reader, which then finds no line end and
// no comma in it, and the file would not load back.
constexpr size_t kSavedNameLimit = XBM_HEADER_NAME_LIMIT - 1;

struct Prepared {
    BitmapDescriptor *image = nullptr;
    uint8_t *rowBuffer = nullptr;
    uint8_t *colours = nullptr;
};

// The request is packed; the host field's address is taken by offset so that
// no pointer to a packed member is formed.
uintptr_t *hostField16Address(SaveRequest *request)
{
    return reinterpret_cast<uintptr_t *>(reinterpret_cast<unsigned char *>(request) +
                                         offsetof(SaveRequest, hostField16));
}

int32_t writeRows(const SaveRequest *request, int32_t handle, const XbmHeader *header,
                  const Prepared *prepared)
{
    const BitmapDescriptor *image = prepared->image;
    const int32_t count = FLT_ORIENTATION_IS_TRANSPOSED(image->orientation) ? image->width : image->height;
    const bool ascending = request->source == nullptr || request->source->orientation == 0;
    const int32_t rowBytes = xbmRowBytes(header->width);
    // A host that reports success without a row buffer has nothing the rows
    // could be read from.
    if (count > 0 && prepared->rowBuffer == nullptr)
        return FLT_ERR_BAD_BUFFER;
    for (int32_t n = 0; n < count; ++n) {
        const int32_t index = ascending ? n : count - 1 - n;
        int32_t status = request->getRow(request->source, prepared->image, prepared->rowBuffer, index, 1,
                                         request->hostField16, request->hostField20, request->hostField24,
                                         prepared->colours);
        if (status != FLT_SUCCESS)
            return status;
        status = xbmWriteRow(handle, header, prepared->rowBuffer, rowBytes, n == count - 1);
        if (status != FLT_SUCCESS)
            return status;
    }
    return FLT_SUCCESS;
}

int32_t writeFile(const SaveRequest *request, char *name, const Prepared *prepared)
{
    const int32_t handle = hostOpen(request->path, HOST_OPEN_WRITE_FLAGS, HOST_OPEN_WRITE_MODE);
    if (handle < 0)
        return FLT_ERR_OPEN;

    XbmHeader header{};
    header.name = name;
    header.width = prepared->image->width;
    header.height = prepared->image->height;
    int32_t status = xbmWriteHeader(handle, &header);
    if (status == FLT_SUCCESS) {
        header.invert = prepared->colours != nullptr && prepared->colours[10] < 127 ? 1 : 0;
        status = writeRows(request, handle, &header, prepared);
    }
    hostClose(handle);
    return status;
}

} // namespace

extern "C" int32_t fltSave(SaveRequest *request)
{
    if (request->path == nullptr)
        return FLT_ERR_NO_FILE_NAME;
    char name[XBM_IMAGE_NAME_SIZE];
    xbmImageName(request->path, name, sizeof name);
    if (strlen(name) > kSavedNameLimit)
        name[kSavedNameLimit] = '\0';

    if (request->bitsPerPixel != 1)
        return FLT_ERR_BITS_PER_PIXEL;

    Prepared prepared;
    uintptr_t *hostField16 = hostField16Address(request);
    int32_t status = request->prepare(request->source, &prepared.image, 1, hostField16, &prepared.rowBuffer,
                                      1, request->hostField20, request->hostField24, &prepared.colours);
    if (status == FLT_SUCCESS) {
        // Success without a prepared copy leaves nothing to describe.
        if (prepared.image == nullptr)
            status = FLT_ERR_BAD_BUFFER;
        else
            status = writeFile(request, name, &prepared);
    }
    request->finish(request->source, &prepared.image, hostField16, &prepared.rowBuffer, &prepared.colours);
    return status;
}
