// SPDX-License-Identifier: MIT
#include "module_host.h"

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "common/xbm_status.h"
#include "inputs.h"
#include "kernel/host_write_buffering.h"

namespace bench {
namespace {

// Opens a filter module with dlopen, resolves its three entry points and drives each through a
// request struct built on the stack. Loads push rows out: the module calls receiveRow, which finds
// its LoadContext through the request's userData. Saves pull rows in: prepareCopy hands over the
// descriptor, row buffer and colours held in a SaveContext, and getRow fills a row from the
// caller's RowSource. Both contexts live only as long as the call that made them. openFilterModule
// has to come first, since the others call the module's pointers without checking them.
struct LoadContext {
    int32_t rowBytes = 0;
    int32_t rows = 0;
    uint64_t checksum = 0;
};

// The row length comes from the context, not from the unnamed arguments, so a delivered row must
// hold at least rowBytes bytes. The checksum depends on the order of delivery.
int32_t receiveRow(uintptr_t userData, BitmapDescriptor *, const uint8_t *row, int32_t, int32_t, int32_t,
                   uintptr_t)
{
    auto *context = reinterpret_cast<LoadContext *>(userData);
    context->checksum = foldRow(context->checksum, row, context->rowBytes);
    ++context->rows;
    return FLT_SUCCESS;
}

// Everything the save callbacks need; its address travels in host field 16.
struct SaveContext {
    BitmapDescriptor prepared{};
    std::vector<uint8_t> rowBuffer;
    uint8_t colours[16] = {};
    const RowSource *source = nullptr;
};

// Lends out pointers into the SaveContext, so rowBuffer must have its final size before fltSave
// starts. Host field 16 arrives by address here, but by value in getRow.
int32_t prepareCopy(BitmapDescriptor *, BitmapDescriptor **prepared, int32_t, uintptr_t *hostField16,
                    uint8_t **rowBuffer, int32_t, uintptr_t, uintptr_t, uint8_t **colours)
{
    auto *context = reinterpret_cast<SaveContext *>(*hostField16);
    *prepared = &context->prepared;
    *rowBuffer = context->rowBuffer.data();
    *colours = context->colours;
    return FLT_SUCCESS;
}

int32_t getRow(BitmapDescriptor *, BitmapDescriptor *, uint8_t *rowBuffer, int32_t rowIndex, int32_t,
               uintptr_t hostField16, uintptr_t, uintptr_t, uint8_t *)
{
    auto *context = reinterpret_cast<SaveContext *>(hostField16);
    (*context->source)(rowIndex, rowBuffer);
    return FLT_SUCCESS;
}

// Nothing to release: the buffers lent by prepareCopy belong to the SaveContext on saveXbm's
// stack.
int32_t finishCopy(BitmapDescriptor *, BitmapDescriptor **, uintptr_t *, uint8_t **, uint8_t **)
{
    return FLT_SUCCESS;
}

} // namespace

FilterModule openFilterModule(const std::string &path)
{
    FilterModule module;
    // RTLD_NOW makes an unresolved function fail here instead of in the middle of a measurement;
    // RTLD_LOCAL keeps the module's symbols out of later lookups by other libraries.
    module.library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module.library == nullptr)
        throw std::runtime_error("cannot load " + path + ": " + dlerror());
    module.info = reinterpret_cast<FltInfoFunction>(dlsym(module.library, "fltInfo"));
    module.load = reinterpret_cast<FltLoadFunction>(dlsym(module.library, "fltLoad"));
    module.save = reinterpret_cast<FltSaveFunction>(dlsym(module.library, "fltSave"));
    if (module.info == nullptr || module.load == nullptr || module.save == nullptr)
        throw std::runtime_error(path + " lacks fltInfo, fltLoad or fltSave");
    return module;
}

InfoOutcome infoXbm(const FilterModule &module, const std::string &path)
{
    InfoOutcome outcome;
    const int32_t handle = hostOpen(path.c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle < 0) {
        outcome.status = FLT_ERR_OPEN;
        return outcome;
    }
    FileInfo info{};
    InfoRequest request{};
    request.fileHandle = handle;
    request.fileInfo = &info;
    outcome.status = module.info(&request);
    // Closed before the status is looked at, so a failing fltInfo does not leak the handle. The
    // size is copied whatever the status, so callers check status first.
    hostClose(handle);
    outcome.width = info.width;
    outcome.height = info.height;
    return outcome;
}

LoadOutcome loadXbm(const FilterModule &module, const std::string &path, int32_t width, int32_t height)
{
    BitmapDescriptor descriptor{};
    descriptor.width = width;
    descriptor.height = height;
    LoadContext context;
    // Rounds up to whole bytes: width 8 gives 15 / 8 = 1, width 9 gives 16 / 8 = 2.
    context.rowBytes = (width + 7) / 8;
    LoadRequest request{};
    request.path = path.c_str();
    request.descriptor = &descriptor;
    request.rowCallback = receiveRow;
    request.userData = reinterpret_cast<uintptr_t>(&context);
    LoadOutcome outcome;
    outcome.status = module.load(&request);
    outcome.rows = context.rows;
    outcome.checksum = context.checksum;
    return outcome;
}

int32_t saveXbm(const FilterModule &module, const std::string &path, int32_t width, int32_t height,
                const RowSource &source, uint32_t writeBufferBytes)
{
    SaveContext context;
    context.prepared.width = width;
    context.prepared.height = height;
    context.rowBuffer.resize(static_cast<size_t>((width + 7) / 8));
    context.colours[10] = 255; // not inverted: a set bit stays a set bit
    context.source = &source;
    BitmapDescriptor sourceImage{};
    sourceImage.width = width;
    sourceImage.height = height;

    SaveRequest request;
    std::memset(&request, 0, sizeof request);
    request.path = path.c_str();
    request.source = &sourceImage;
    request.bitsPerPixel = 1;
    request.hostField16 = reinterpret_cast<uintptr_t>(&context);
    request.prepare = prepareCopy;
    request.finish = finishCopy;
    request.getRow = getRow;
    // Has to precede fltSave, whose writes are the ones to be buffered.
    hostBufferWrites(writeBufferBytes);
    int32_t status = module.save(&request);
    int32_t error = 0;
    // Only a success is replaced; an error that fltSave reported itself is passed on unchanged.
    if (hostTakeWriteFailure(&error) != 0 && status == FLT_SUCCESS)
        status = FLT_ERR_WRITE;
    return status;
}

} // namespace bench
