// SPDX-License-Identifier: MIT
// The file services, over the few system calls of system_files.h. Below,
// the descriptor is the system's object behind a handle (a POSIX
// descriptor, a Windows HANDLE), which has an offset of its own.
//
// The line reader asks for the position, reads 255 bytes and seeks back to
// the end of the line, once per line. Each seekable descriptor opened here
// therefore gets a record (open_file.h) with a read window, and those three
// calls cost a system call only when the window runs out. A refill that
// comes back short marks the end of file, so that the reads past it, which
// every line near the end of a file makes, cost none.
//
// The record takes the position from the descriptor at the first call on the
// handle, or from that call itself when it is a seek from the start; from
// then on the position is the record's, and the descriptor's own offset is
// not used (nor moved, on POSIX). Handles opened here must therefore be
// closed with hostClose, and not moved behind the kernel's back once used.
// A descriptor that cannot seek is found out at a first call that needs its
// offset and then works unbuffered; if the first call was a seek from the
// start, its reads and writes fail instead (on POSIX: on Windows a read or
// write at an offset on a pipe ignores the offset).
//
// Writes go to the system at once, so that each hostWrite has reached the
// file when it returns, unless the thread that opened the handle asked for
// buffering (write_buffering.cpp).
#include <errno.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "host/host_kernel.h"
#include "kernel/open_file.h"
#include "kernel/system_files.h"

using kernel::OpenFile;

namespace {

enum class Settled {
    ready,     // the record serves the call
    untracked, // the descriptor has no record any more: plain system calls
    failed,    // waiting writes could not be sent
};

// Readies a record for any call: takes the position from the descriptor if
// no call has yet, and sends the writes that wait.
__attribute__((noinline)) Settled settle(int32_t handle, OpenFile *file)
{
    if (!file->started) {
        const int64_t at = kernel::systemPosition(handle);
        if (at < 0) {
            // Not seekable, or not open at all: a record cannot help.
            kernel::freeRecord(kernel::untrack(handle));
            return Settled::untracked;
        }
        file->position = at;
        file->started = true;
    }
    if (file->writeLength > 0 && !kernel::flushWrites(handle, file))
        return Settled::failed;
    file->ready = true;
    return Settled::ready;
}

// Reads like read() on a regular file: short only at end of file.
int32_t windowRead(int32_t handle, OpenFile *file, unsigned char *out, size_t size)
{
    const int64_t startPosition = file->position;
    size_t done = 0;
    while (done < size) {
        const size_t left = size - done;
        const uint64_t offset =
            static_cast<uint64_t>(file->position) - static_cast<uint64_t>(file->windowStart);
        const size_t held =
            offset < file->windowLength ? static_cast<size_t>(file->windowLength - offset) : 0;
        const bool heldToTheEnd =
            file->windowStart + static_cast<int64_t>(file->windowLength) >= file->knownEnd;
        if (held > 0 && (held >= left || heldToTheEnd || left >= kernel::kWindowSize)) {
            const size_t n = left < held ? left : held;
            memcpy(out + done, file->window + offset, n);
            done += n;
            file->position += static_cast<int64_t>(n);
            continue;
        }
        if (file->position >= file->knownEnd)
            break;
        if (left < kernel::kWindowSize && file->window == nullptr)
            file->window = static_cast<unsigned char *>(malloc(kernel::kWindowSize));

        if (left >= kernel::kWindowSize || file->window == nullptr) {
            // A request at least as large as the window goes straight to
            // the caller, as does any when no window can be had.
            const int64_t got = kernel::systemReadAt(handle, out + done, left, file->position);
            if (got < 0) {
                file->position = startPosition;
                return -1;
            }
            if (static_cast<size_t>(got) < left)
                file->knownEnd = file->position + got;
            done += static_cast<size_t>(got);
            file->position += got;
            continue;
        }

        // The window moves up to the position, keeping the bytes it holds
        // from there, and reads on after them: a read that runs past the
        // window's end never leaves the window behind the lines still to be
        // read in front of it.
        if (held > 0)
            memmove(file->window, file->window + offset, held);
        file->windowStart = file->position;
        file->windowLength = held;
        const size_t asked = kernel::kWindowSize - held;
        const int64_t readAt = file->position + static_cast<int64_t>(held);
        const int64_t got = kernel::systemReadAt(handle, file->window + held, asked, readAt);
        if (got < 0) {
            file->position = startPosition;
            return -1;
        }
        file->windowLength += static_cast<uint64_t>(got);
        if (static_cast<size_t>(got) < asked)
            file->knownEnd = readAt + got;
    }
    return static_cast<int32_t>(done);
}

// Kept out of line, so that hostRead's usual call, a copy out of the
// window, is a handful of instructions around memcpy.
__attribute__((noinline)) int32_t readOnward(int32_t handle, OpenFile *file, void *buffer, uint32_t count)
{
    const size_t size = count > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : count;
    if (file != nullptr) {
        const Settled settled = file->ready ? Settled::ready : settle(handle, file);
        if (settled == Settled::ready)
            return windowRead(handle, file, static_cast<unsigned char *>(buffer), size);
        if (settled == Settled::failed)
            return -1;
    }
    if (handle < 0)
        return -1;
    const int64_t got = kernel::systemRead(handle, buffer, size);
    return got < 0 ? -1 : static_cast<int32_t>(got);
}

// hostSeek on a ready record: no system call. Positions must fit the 32-bit
// result: never wrap, never go negative.
inline int32_t seekWithin(OpenFile *file, int32_t offset, int32_t origin)
{
    int64_t target;
    if (origin == HOST_SEEK_SET)
        target = offset;
    else if (origin == HOST_SEEK_CUR)
        target = file->position + offset;
    else
        return -1;
    if (static_cast<uint64_t>(target) > static_cast<uint64_t>(kernel::kMaxPosition))
        return -1;
    file->position = target;
    return static_cast<int32_t>(target);
}

int32_t seekDescriptor(int32_t handle, int32_t offset, int32_t origin)
{
    if (handle < 0)
        return -1;
    int64_t target;
    if (origin == HOST_SEEK_SET) {
        target = offset;
    } else if (origin == HOST_SEEK_CUR) {
        const int64_t at = kernel::systemPosition(handle);
        if (at < 0)
            return -1;
        target = at + offset;
    } else {
        return -1;
    }
    if (target < 0 || target > kernel::kMaxPosition || !kernel::systemSetPosition(handle, target))
        return -1;
    return static_cast<int32_t>(target);
}

__attribute__((noinline)) int32_t seekOnward(int32_t handle, OpenFile *file, int32_t offset, int32_t origin)
{
    if (file != nullptr) {
        if (!file->started && origin == HOST_SEEK_SET) {
            // The first call sets the position: the descriptor's offset is
            // not needed, and nothing can be waiting to be written yet.
            if (offset < 0)
                return -1;
            file->position = offset;
            file->started = true;
            file->ready = true;
            return offset;
        }
        const Settled settled = settle(handle, file);
        if (settled == Settled::ready)
            return seekWithin(file, offset, origin);
        if (settled == Settled::failed)
            return -1;
    }
    return seekDescriptor(handle, offset, origin);
}

int32_t writeDescriptor(int32_t handle, const unsigned char *bytes, size_t size)
{
    if (handle < 0) {
        if (size > 0)
            kernel::noteWriteFailure(EBADF);
        return 0;
    }
    size_t done = 0;
    while (done < size) {
        int error = 0;
        const int64_t put = kernel::systemWrite(handle, bytes + done, size - done, &error);
        if (put <= 0) {
            // No progress and no error from the system: call it an I/O error
            // rather than loop.
            kernel::noteWriteFailure(put < 0 ? error : EIO);
            break;
        }
        done += static_cast<size_t>(put);
    }
    return static_cast<int32_t>(done);
}

} // namespace

extern "C" int32_t hostOpen(const char *path, int32_t flags, int32_t mode)
{
    if (path == nullptr)
        return -1;
    bool forWriting = false;
    uint32_t writeCapacity = 0;
    if (flags == HOST_OPEN_READ_FLAGS && mode == HOST_OPEN_READ_MODE) {
        forWriting = false;
    } else if (flags == HOST_OPEN_WRITE_FLAGS && mode == HOST_OPEN_WRITE_MODE) {
        forWriting = true;
        writeCapacity = kernel::threadWriteBufferSize();
    } else {
        return -1;
    }
    const int32_t handle = kernel::systemOpen(path, forWriting);
    if (handle < 0)
        return -1;
    kernel::track(handle, writeCapacity);
    return handle;
}

extern "C" void hostClose(int32_t handle)
{
    if (handle < 0)
        return;
    // The record goes first: once the descriptor is closed its number may be
    // handed out again, to another thread.
    OpenFile *file = kernel::untrack(handle);
    bool written = false;
    if (file != nullptr) {
        if (file->writeLength > 0)
            kernel::flushWrites(handle, file);
        written = file->written;
        kernel::freeRecord(file);
    }
    // Some file systems report a failed write only here.
    const int error = kernel::systemClose(handle);
    if (error != 0 && written)
        kernel::noteWriteFailure(error);
}

extern "C" int32_t hostRead(int32_t handle, void *buffer, uint32_t count)
{
    OpenFile *file = kernel::recordOf(handle);
    if (file != nullptr) {
        // The usual call: every byte asked for is in the window already. An
        // empty window starts at kNoWindow, after every position.
        const int64_t offset = file->position - file->windowStart;
        if (offset >= 0 && static_cast<uint64_t>(offset) + count <= file->windowLength) {
            // Only count lives across the copy: no stack frame beyond it.
            const unsigned char *from = file->window + offset;
            file->position += count;
            memcpy(buffer, from, count);
            return static_cast<int32_t>(count);
        }
    }
    return readOnward(handle, file, buffer, count);
}

extern "C" int32_t hostSeek(int32_t handle, int32_t offset, int32_t origin)
{
    OpenFile *file = kernel::recordOf(handle);
    if (file != nullptr && file->ready)
        return seekWithin(file, offset, origin);
    return seekOnward(handle, file, offset, origin);
}

extern "C" int32_t hostWrite(int32_t handle, const void *buffer, uint32_t count)
{
    const size_t size = count > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : count;
    const unsigned char *bytes = static_cast<const unsigned char *>(buffer);
    OpenFile *file = kernel::recordOf(handle);
    // Waiting writes are appended to; only the position may be missing.
    if (file != nullptr && !file->started && settle(handle, file) != Settled::ready)
        file = nullptr;
    if (file == nullptr)
        return writeDescriptor(handle, bytes, size);

    file->written = true;
    // The window may hold what these bytes replace, and they may move the
    // end of file.
    file->windowStart = kernel::kNoWindow;
    file->windowLength = 0;
    file->knownEnd = kernel::kEndUnknown;
    if (file->writeCapacity > 0)
        return kernel::bufferedWrite(handle, file, bytes, size);
    int error = 0;
    const size_t put = kernel::writeAllAt(handle, bytes, size, file->position, &error);
    file->position += static_cast<int64_t>(put);
    if (put < size)
        kernel::noteWriteFailure(error);
    return static_cast<int32_t>(put);
}
