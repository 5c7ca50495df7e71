// SPDX-License-Identifier: MIT
#include "common/xbm_status.h"
#include "entry/flt_entry.h"
#include "entry/xbm_entry.h"
#include "read/xbm_read.h"

// Fills the host's FileInfo from the XBM header, after refusing files that open like DXF. The
// record is written only once the header has been read, so a failure leaves it untouched.
extern "C" int32_t fltInfo(InfoRequest *request)
{
    if (xbmLooksLikeDxf(request))
        return FLT_ERR_NOT_THIS_FORMAT;

    XbmHeader header{};
    const int32_t status = xbmReadHeader(request->fileHandle, &header);
    if (status != FLT_SUCCESS)
        return status;

    FileInfo *info = request->fileInfo;
    info->formatCode = FLT_FORMAT_XBM;
    info->width = header.width;
    info->height = header.height;
    info->bitsPerPixel = 1;
    info->hostField64 = 0;
    info->hostField60 = 0;
    // Rows padded to 4 bytes; unsigned 32-bit arithmetic, as the host expects.
    const uint32_t width = static_cast<uint32_t>(info->width);
    const uint32_t bitsPerPixel = static_cast<uint32_t>(info->bitsPerPixel);
    // Width 33 gives (33 + 31) / 32 = 2 words, so 8 bytes per row.
    info->uncompressedSize = ((width * bitsPerPixel + 31u) / 32u) * 4u * static_cast<uint32_t>(info->height);
    return FLT_SUCCESS;
}
