// SPDX-License-Identifier: MIT
#include "memory_kernel.h"

#include <stdlib.h>
#include <string.h>

namespace {

constexpr int32_t kInputHandle = 0;
constexpr int32_t kOutputHandle = 1;

// The reactor runs one call at a time on one thread; these live between
// the calls of one request.
struct Buffer {
    uint8_t *bytes = nullptr;
    uint32_t size = 0;
    uint32_t capacity = 0;
};

struct Kernel {
    Buffer input;
    Buffer output;
    uint32_t inputPosition = 0;
    uint32_t outputPosition = 0;
    bool inputOpen = false;
    bool outputOpen = false;
    uint8_t palette[8] = {};
    bool paletteMade = false;
};

Kernel kernel;

void freeBuffer(Buffer &buffer)
{
    free(buffer.bytes);
    buffer = Buffer{};
}

bool reserve(Buffer &buffer, uint32_t capacity)
{
    if (capacity <= buffer.capacity)
        return true;
    void *grown = realloc(buffer.bytes, capacity);
    if (grown == nullptr)
        return false;
    buffer.bytes = static_cast<uint8_t *>(grown);
    buffer.capacity = capacity;
    return true;
}

// The buffer made exactly size bytes; a pointer of its own even for no
// bytes, so that null means failure.
uint8_t *sized(Buffer &buffer, uint32_t size)
{
    buffer.size = 0;
    if (!reserve(buffer, size == 0 ? 1 : size))
        return nullptr;
    buffer.size = size;
    return buffer.bytes;
}

} // namespace

namespace wasmkernel {

uint8_t *reserveInput(uint32_t size)
{
    release();
    return sized(kernel.input, size);
}

const uint8_t *input()
{
    return kernel.input.bytes;
}

uint32_t inputSize()
{
    return kernel.input.size;
}

bool resetOutput(uint32_t reserveBytes)
{
    kernel.output.size = 0;
    return reserve(kernel.output, reserveBytes);
}

uint8_t *sizeOutput(uint32_t size)
{
    return sized(kernel.output, size);
}

const uint8_t *output()
{
    return kernel.output.bytes;
}

uint32_t outputSize()
{
    return kernel.output.size;
}

bool insertOutput(uint32_t at, const uint8_t *bytes, uint32_t count)
{
    Buffer &out = kernel.output;
    if (at > out.size || count > static_cast<uint32_t>(INT32_MAX) - out.size)
        return false;
    if (!reserve(out, out.size + count))
        return false;
    memmove(out.bytes + at + count, out.bytes + at, out.size - at);
    memcpy(out.bytes + at, bytes, count);
    out.size += count;
    return true;
}

void release()
{
    freeBuffer(kernel.input);
    freeBuffer(kernel.output);
    kernel.inputPosition = 0;
    kernel.inputOpen = false;
    kernel.outputOpen = false;
    kernel.paletteMade = false;
}

const uint8_t *lastPalette()
{
    return kernel.paletteMade ? kernel.palette : nullptr;
}

} // namespace wasmkernel

extern "C" int32_t hostOpen(const char *path, int32_t flags, int32_t mode)
{
    if (path == nullptr)
        return -1;
    if (flags == HOST_OPEN_READ_FLAGS && mode == HOST_OPEN_READ_MODE) {
        if (strcmp(path, wasmkernel::kInputPath) != 0 || kernel.input.bytes == nullptr || kernel.inputOpen)
            return -1;
        kernel.inputOpen = true;
        kernel.inputPosition = 0;
        return kInputHandle;
    }
    if (flags == HOST_OPEN_WRITE_FLAGS && mode == HOST_OPEN_WRITE_MODE) {
        if (kernel.outputOpen)
            return -1;
        // Created empty, as a truncating open leaves a file.
        kernel.output.size = 0;
        kernel.outputPosition = 0;
        kernel.outputOpen = true;
        return kOutputHandle;
    }
    return -1;
}

extern "C" void hostClose(int32_t handle)
{
    if (handle == kInputHandle)
        kernel.inputOpen = false;
    else if (handle == kOutputHandle)
        kernel.outputOpen = false;
}

extern "C" int32_t hostRead(int32_t handle, void *buffer, uint32_t count)
{
    if (handle != kInputHandle || !kernel.inputOpen || buffer == nullptr)
        return -1;
    const uint32_t left = kernel.inputPosition < kernel.input.size ? kernel.input.size - kernel.inputPosition : 0;
    uint32_t n = count < left ? count : left;
    // The result is signed 32-bit.
    if (n > INT32_MAX)
        n = INT32_MAX;
    memcpy(buffer, kernel.input.bytes + kernel.inputPosition, n);
    kernel.inputPosition += n;
    return static_cast<int32_t>(n);
}

extern "C" int32_t hostSeek(int32_t handle, int32_t offset, int32_t origin)
{
    uint32_t *position = nullptr;
    if (handle == kInputHandle && kernel.inputOpen)
        position = &kernel.inputPosition;
    else if (handle == kOutputHandle && kernel.outputOpen)
        position = &kernel.outputPosition;
    else
        return -1;
    int64_t target;
    if (origin == HOST_SEEK_SET)
        target = offset;
    else if (origin == HOST_SEEK_CUR)
        target = static_cast<int64_t>(*position) + offset;
    else
        return -1;
    // Past the end is allowed, as on a file: reads there find nothing, and
    // a write there leaves zero bytes before it.
    if (target < 0 || target > INT32_MAX)
        return -1;
    *position = static_cast<uint32_t>(target);
    return static_cast<int32_t>(target);
}

extern "C" int32_t hostWrite(int32_t handle, const void *buffer, uint32_t count)
{
    if (handle != kOutputHandle || !kernel.outputOpen || buffer == nullptr || count > INT32_MAX)
        return -1;
    Buffer &out = kernel.output;
    const uint32_t at = kernel.outputPosition;
    // Positions stay below 2^31, so this cannot wrap.
    const uint32_t end = at + count;
    if (end > INT32_MAX)
        return 0;
    if (end > out.capacity) {
        // Half as much again, so that a writer the caller did not size
        // still copies each byte a bounded number of times.
        const uint32_t grown = end + out.capacity / 2;
        if (!reserve(out, grown) && !reserve(out, end))
            return 0;
    }
    if (at > out.size)
        memset(out.bytes + out.size, 0, at - out.size);
    memcpy(out.bytes + at, buffer, count);
    if (end > out.size)
        out.size = end;
    kernel.outputPosition = end;
    return static_cast<int32_t>(count);
}

extern "C" void *hostAlloc(uint32_t size)
{
    return malloc(size == 0 ? 1 : size);
}

extern "C" void hostFree(void *pointer)
{
    free(pointer);
}

extern "C" HostPalette hostCreatePalette(const uint8_t *entries, int32_t count)
{
    // The module makes one two-colour palette per load; the reader needs
    // only that one.
    if (entries == nullptr || count != 2)
        return 0;
    memcpy(kernel.palette, entries, sizeof kernel.palette);
    kernel.paletteMade = true;
    return 1;
}

// Reading the palette back, as the host kernel library offers it
// (kernel/host_palettes.h): the one palette there is, handle 1.
extern "C" int32_t hostPaletteEntries(HostPalette palette, uint8_t *entries, int32_t maxCount)
{
    if (palette != 1 || !kernel.paletteMade)
        return -1;
    const int32_t count = maxCount < 2 ? maxCount : 2;
    if (entries != nullptr && count > 0)
        memcpy(entries, kernel.palette, static_cast<size_t>(count) * 4);
    return 2;
}
