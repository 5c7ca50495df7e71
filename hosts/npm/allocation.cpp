// SPDX-License-Identifier: MIT
// The reactor's operator new. WebAssembly has no exceptions here, so that
// the C++ library's own new, finding no memory, ends the instance at once
// and leaves it broken. The module's buffers and the memory kernel's come
// from malloc, whose failure the module reports as a status; what comes
// from new is small (the words of a failure, an image name), and is served
// when memory has run out from a cushion held back for the purpose. Should
// even that not do, the call traps with memoryShort set, and the JavaScript
// layer restores the stack, releases the request and throws an XbmError
// (index.js).
#include <stdlib.h>

#include <cstddef>
#include <new>

#include "allocation.h"

namespace {

constexpr size_t kCushionSize = 256 * 1024;

void *cushion = malloc(kCushionSize);
bool memoryShort = false;

void *allocate(size_t size, size_t alignment)
{
    if (size == 0)
        size = 1;
    for (;;) {
        // aligned_alloc takes a size that is a multiple of the alignment.
        void *got = alignment <= alignof(std::max_align_t)
                        ? malloc(size)
                        : aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
        if (got != nullptr || cushion == nullptr)
            return got;
        free(cushion);
        cushion = nullptr;
    }
}

[[noreturn]] void outOfMemory()
{
    memoryShort = true;
    __builtin_trap();
}

void *allocateOrTrap(size_t size, size_t alignment)
{
    void *got = allocate(size, alignment);
    if (got == nullptr)
        outOfMemory();
    return got;
}

} // namespace

namespace wasmalloc {

void startRequest()
{
    memoryShort = false;
    if (cushion == nullptr)
        cushion = malloc(kCushionSize);
}

bool memoryRanShort()
{
    return memoryShort;
}

} // namespace wasmalloc

void *operator new(size_t size)
{
    return allocateOrTrap(size, 0);
}

void *operator new[](size_t size)
{
    return allocateOrTrap(size, 0);
}

void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size, 0);
}

void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
    return allocate(size, 0);
}

void *operator new(size_t size, std::align_val_t alignment)
{
    return allocateOrTrap(size, static_cast<size_t>(alignment));
}

void *operator new[](size_t size, std::align_val_t alignment)
{
    return allocateOrTrap(size, static_cast<size_t>(alignment));
}

void operator delete(void *pointer) noexcept
{
    free(pointer);
}

void operator delete[](void *pointer) noexcept
{
    free(pointer);
}

void operator delete(void *pointer, size_t) noexcept
{
    free(pointer);
}

void operator delete[](void *pointer, size_t) noexcept
{
    free(pointer);
}

void operator delete(void *pointer, std::align_val_t) noexcept
{
    free(pointer);
}

void operator delete[](void *pointer, std::align_val_t) noexcept
{
    free(pointer);
}

void operator delete(void *pointer, size_t, std::align_val_t) noexcept
{
    free(pointer);
}

void operator delete[](void *pointer, size_t, std::align_val_t) noexcept
{
    free(pointer);
}
