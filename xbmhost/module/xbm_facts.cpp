// SPDX-License-Identifier: MIT
#include "xbmhost/module/xbm_facts.h"

#include "common/xbm_status.h"
#include "host/host_kernel.h"
#include "host/host_records.h"
#include "xbmhost/picture/image_limits.h"

bool describeOpenXbm(const FilterEntries &module, int32_t handle, const std::string &path, int64_t fileBytes,
                     LenientHint hint, XbmFacts &facts, Failure &failure)
{
    FileInfo info{};
    InfoRequest request{};
    request.fileHandle = handle;
    request.fileInfo = &info;
    const int32_t status = module.info(&request);
    hostClose(handle);
    if (status != FLT_SUCCESS) {
        failure = explainInfoFailure(path, status, hint);
        return false;
    }
    if (!checkPositiveSize(path, info.width, info.height, failure))
        return false;
    // Every byte of a row takes at least one character of text: the file
    // must be at least that long before a row is ever allocated.
    const uint64_t least =
        static_cast<uint64_t>(packedRowBytes(info.width)) * static_cast<uint64_t>(info.height);
    if (!checkFileCanHold(path, info.width, info.height, least, fileBytes, failure))
        return false;
    facts = XbmFacts{info.width, info.height, info.bitsPerPixel, info.uncompressedSize};
    return true;
}
