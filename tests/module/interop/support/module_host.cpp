// SPDX-License-Identifier: MIT
#include "module_host.h"

#include <dlfcn.h>
#include <string.h>

#include <vector>

#include "common/xbm_status.h"
#include "entry/flt_entry.h"
#include "host/host_kernel.h"
#include "kernel/host_palettes.h"

namespace interop {
namespace {

struct Module {
    void *handle = nullptr;
    FltInfoFunction info = nullptr;
    FltLoadFunction load = nullptr;
    FltSaveFunction save = nullptr;
    std::string error;
};

const Module &module()
{
    static const Module loaded = [] {
        Module m;
        m.handle = dlopen(XBM_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (m.handle == nullptr) {
            m.error = dlerror();
            return m;
        }
        m.info = reinterpret_cast<FltInfoFunction>(dlsym(m.handle, "fltInfo"));
        m.load = reinterpret_cast<FltLoadFunction>(dlsym(m.handle, "fltLoad"));
        m.save = reinterpret_cast<FltSaveFunction>(dlsym(m.handle, "fltSave"));
        if (m.info == nullptr || m.load == nullptr || m.save == nullptr)
            m.error = std::string(XBM_MODULE_PATH) + " lacks an entry point";
        return m;
    }();
    return loaded;
}

struct Received {
    std::vector<std::vector<uint8_t>> rows;
    std::string problem;
};

int32_t receiveRow(uintptr_t userData, BitmapDescriptor *descriptor, const uint8_t *row, int32_t,
                   int32_t rowIndex, int32_t, uintptr_t)
{
    auto *received = reinterpret_cast<Received *>(userData);
    if (rowIndex != static_cast<int32_t>(received->rows.size()) && received->problem.empty())
        received->problem = "row " + std::to_string(rowIndex) + " arrived in place of row " +
                            std::to_string(received->rows.size());
    const size_t rowBytes = static_cast<size_t>(descriptor->width + 7) / 8;
    received->rows.emplace_back(row, row + rowBytes);
    return FLT_SUCCESS;
}

bool isBlack(const uint8_t *entry)
{
    return entry[0] == 0 && entry[1] == 0 && entry[2] == 0;
}

bool isWhite(const uint8_t *entry)
{
    return entry[0] == 0xFF && entry[1] == 0xFF && entry[2] == 0xFF;
}

struct SaveHost {
    const Bitmap *image;
    BitmapDescriptor prepared{};
    std::vector<uint8_t> rowBuffer;
    uint8_t colours[16] = {};
};

int32_t prepareCopy(BitmapDescriptor *, BitmapDescriptor **prepared, int32_t, uintptr_t *,
                    uint8_t **rowBuffer, int32_t, uintptr_t hostField20, uintptr_t, uint8_t **colours)
{
    auto *host = reinterpret_cast<SaveHost *>(hostField20);
    host->prepared.width = host->image->width;
    host->prepared.height = host->image->height;
    host->prepared.orientation = 0;
    host->rowBuffer.assign(static_cast<size_t>(host->image->width + 7) / 8, 0);
    // The module complements every value when byte 10 of the colour block is
    // below 127. This host's copy already has a set bit for black, which is
    // also what a set XBM bit means, so nothing is to be complemented.
    host->colours[10] = 0xFF;
    *prepared = &host->prepared;
    *rowBuffer = host->rowBuffer.data();
    *colours = host->colours;
    return FLT_SUCCESS;
}

int32_t copyRow(BitmapDescriptor *, BitmapDescriptor *, uint8_t *rowBuffer, int32_t rowIndex, int32_t,
                uintptr_t, uintptr_t hostField20, uintptr_t, uint8_t *)
{
    auto *host = reinterpret_cast<SaveHost *>(hostField20);
    if (rowIndex < 0 || rowIndex >= host->image->height)
        return FLT_ERR_BAD_BUFFER;
    toMsbFirstRow(*host->image, rowIndex, rowBuffer);
    return FLT_SUCCESS;
}

int32_t releaseCopy(BitmapDescriptor *, BitmapDescriptor **prepared, uintptr_t *, uint8_t **rowBuffer,
                    uint8_t **colours)
{
    *prepared = nullptr;
    *rowBuffer = nullptr;
    *colours = nullptr;
    return FLT_SUCCESS;
}

} // namespace

std::string moduleLoadError()
{
    return module().error;
}

LoadResult loadWithModule(const std::string &path)
{
    LoadResult result;
    const Module &m = module();
    if (!m.error.empty()) {
        result.problem = m.error;
        return result;
    }

    FileInfo info{};
    const int32_t handle = hostOpen(path.c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle < 0) {
        result.problem = "hostOpen failed for " + path;
        return result;
    }
    InfoRequest infoRequest{};
    infoRequest.fileHandle = handle;
    infoRequest.fileInfo = &info;
    result.infoStatus = m.info(&infoRequest);
    hostClose(handle);
    if (result.infoStatus != FLT_SUCCESS)
        return result;
    result.infoWidth = info.width;
    result.infoHeight = info.height;

    BitmapDescriptor descriptor{};
    descriptor.width = info.width;
    descriptor.height = info.height;
    Received received;
    LoadRequest loadRequest{};
    loadRequest.path = path.c_str();
    loadRequest.descriptor = &descriptor;
    loadRequest.rowCallback = receiveRow;
    loadRequest.userData = reinterpret_cast<uintptr_t>(&received);
    result.loadStatus = m.load(&loadRequest);
    result.problem = received.problem;
    if (result.loadStatus != FLT_SUCCESS)
        return result;
    if (received.rows.size() != static_cast<size_t>(info.height)) {
        result.problem = std::to_string(received.rows.size()) + " rows delivered for height " +
                         std::to_string(info.height);
        return result;
    }

    uint8_t entries[2][4] = {};
    if (hostPaletteEntries(descriptor.palette, &entries[0][0], 2) != 2 || !isWhite(entries[0]) ||
        !isBlack(entries[1])) {
        result.problem = "the load did not set a white, black palette";
        return result;
    }

    // Colours come from the palette: index 0 white, index 1 black.
    result.image = blankBitmap(info.width, info.height);
    for (int y = 0; y < info.height; ++y)
        for (int x = 0; x < info.width; ++x) {
            const int index = (received.rows[y][x / 8] >> (7 - x % 8)) & 1;
            result.image.black[static_cast<size_t>(y) * info.width + x] = isBlack(entries[index]) ? 1 : 0;
        }
    return result;
}

int32_t saveWithModule(const std::string &path, const Bitmap &image)
{
    const Module &m = module();
    if (!m.error.empty())
        return FLT_ERR_OPEN;
    SaveHost host;
    host.image = &image;
    BitmapDescriptor source{};
    source.width = image.width;
    source.height = image.height;
    source.orientation = 0;

    SaveRequest request;
    memset(&request, 0, sizeof request);
    request.path = path.c_str();
    request.source = &source;
    request.bitsPerPixel = 1;
    request.hostField20 = reinterpret_cast<uintptr_t>(&host);
    request.prepare = prepareCopy;
    request.finish = releaseCopy;
    request.getRow = copyRow;
    return m.save(&request);
}

} // namespace interop
