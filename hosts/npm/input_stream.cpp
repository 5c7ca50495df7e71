// SPDX-License-Identifier: MIT
// The one call of xbmtool's system layer (system/files.h) that its
// diagnosis makes, for the reactor: the input, read as a stream from
// memory, so that a refusal is explained in the tool's own words.
#define _GNU_SOURCE 1
#include <stdio.h>
#include <string.h>

#include <new>

#include "memory_kernel.h"
#include "xbmhost/system/files.h"

namespace {

// A cookie stream rather than fmemopen, which refuses an empty buffer: the
// empty input must read as an empty file.
struct InputCursor {
    off_t at = 0;
};

ssize_t readInput(void *cookie, char *buffer, size_t size)
{
    auto *cursor = static_cast<InputCursor *>(cookie);
    const off_t length = wasmkernel::inputSize();
    const size_t left = cursor->at < length ? static_cast<size_t>(length - cursor->at) : 0;
    const size_t n = size < left ? size : left;
    memcpy(buffer, wasmkernel::input() + cursor->at, n);
    cursor->at += static_cast<off_t>(n);
    return static_cast<ssize_t>(n);
}

int seekInput(void *cookie, off_t *offset, int whence)
{
    auto *cursor = static_cast<InputCursor *>(cookie);
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? cursor->at : wasmkernel::inputSize();
    if (*offset < -base)
        return -1;
    cursor->at = base + *offset;
    *offset = cursor->at;
    return 0;
}

int closeInput(void *cookie)
{
    delete static_cast<InputCursor *>(cookie);
    return 0;
}

} // namespace

FILE *openStreamForReading(const char *path)
{
    if (path == nullptr || strcmp(path, wasmkernel::kInputPath) != 0 || wasmkernel::input() == nullptr)
        return nullptr;
    cookie_io_functions_t calls = {readInput, nullptr, seekInput, closeInput};
    auto *cursor = new (std::nothrow) InputCursor;
    if (cursor == nullptr)
        return nullptr;
    FILE *stream = fopencookie(cursor, "rb", calls);
    if (stream == nullptr)
        delete cursor;
    return stream;
}
