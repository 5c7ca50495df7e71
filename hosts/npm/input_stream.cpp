// SPDX-License-Identifier: MIT
// The one call of xbmtool's system layer (system/files.h) that its
// diagnosis makes, for the reactor: a file of the memory kernel, read as a
// stream, so that a refusal is explained in the tool's own words.
#define _GNU_SOURCE 1
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <new>
#include <string>

#include "kernel/memory/memory_kernel.h"
#include "xbmhost/system/files.h"

namespace {

// A cookie stream rather than fmemopen, which refuses an empty buffer: an
// empty file must read as one. The bytes are looked up at each call, so
// that the stream sees the file as it is then.
struct FileCursor {
    std::string path;
    off_t at = 0;
};

ssize_t readFile(void *cookie, char *buffer, size_t size)
{
    auto *cursor = static_cast<FileCursor *>(cookie);
    const off_t length = memkernel::fileSize(cursor->path);
    const size_t left = cursor->at < length ? static_cast<size_t>(length - cursor->at) : 0;
    const size_t n = size < left ? size : left;
    if (n > 0)
        memcpy(buffer, memkernel::fileBytes(cursor->path) + cursor->at, n);
    cursor->at += static_cast<off_t>(n);
    return static_cast<ssize_t>(n);
}

int seekFile(void *cookie, off_t *offset, int whence)
{
    auto *cursor = static_cast<FileCursor *>(cookie);
    const off_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? cursor->at
                                            : static_cast<off_t>(memkernel::fileSize(cursor->path));
    if (*offset < -base)
        return -1;
    cursor->at = base + *offset;
    *offset = cursor->at;
    return 0;
}

int closeFile(void *cookie)
{
    delete static_cast<FileCursor *>(cookie);
    return 0;
}

} // namespace

FILE *openStreamForReading(const char *path)
{
    if (path == nullptr || !memkernel::hasFile(path)) {
        errno = ENOENT;
        return nullptr;
    }
    cookie_io_functions_t calls = {readFile, nullptr, seekFile, closeFile};
    auto *cursor = new (std::nothrow) FileCursor;
    if (cursor == nullptr)
        return nullptr;
    cursor->path = path;
    FILE *stream = fopencookie(cursor, "rb", calls);
    if (stream == nullptr)
        delete cursor;
    return stream;
}
