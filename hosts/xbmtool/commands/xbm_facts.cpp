// SPDX-License-Identifier: MIT
#include "commands/xbm_facts.h"

#include <cstring>

#include "common/xbm_status.h"
#include "xbmhost/refusals/diagnosis.h"
#include "host/host_kernel.h"
#include "host/host_records.h"
#include "xbmhost/picture/image_limits.h"
#include "xbmhost/system/files.h"

bool describeXbm(const FilterModule &module, const std::string &path, XbmFacts &facts, Failure &failure)
{
    return describeXbm(module, path, lookAtInput(path), facts, failure);
}

bool describeXbm(const FilterModule &module, const std::string &path, const InputLook &look, XbmFacts &facts,
                 Failure &failure)
{
    if (!checkXbmInputFile(look, path, failure))
        return false;
    clearSystemError();
    const int32_t handle = hostOpen(path.c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle < 0) {
        const int error = lastSystemError();
        const std::string why = error != 0 ? std::strerror(error) : "the host kernel refused it";
        failure = Failure{path, "cannot open: " + why, FLT_ERR_OPEN};
        return false;
    }
    FileInfo info{};
    InfoRequest request{};
    request.fileHandle = handle;
    request.fileInfo = &info;
    const int32_t status = module.info(&request);
    hostClose(handle);
    if (status != FLT_SUCCESS) {
        failure = explainInfoFailure(path, status, LenientHint::Offer);
        return false;
    }
    if (!checkPositiveSize(path, info.width, info.height, failure))
        return false;
    // Every byte of a row takes at least one character of text: the file
    // must be at least that long before a row is ever allocated.
    const uint64_t least =
        static_cast<uint64_t>(packedRowBytes(info.width)) * static_cast<uint64_t>(info.height);
    if (!checkFileCanHold(path, info.width, info.height, least, look.regularBytes, failure))
        return false;
    facts = XbmFacts{info.width, info.height, info.bitsPerPixel, info.uncompressedSize};
    return true;
}
