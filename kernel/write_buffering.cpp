// SPDX-License-Identifier: MIT
// Host-requested write buffering and the record of write failures, both per
// thread. Everything here is off the read path: hostRead and hostSeek reach
// it only through flushWrites, and only while writes wait.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "kernel/host_write_buffering.h"
#include "kernel/open_file.h"
#include "kernel/system_files.h"
#include "kernel/system_threads.h"

namespace kernel {

void noteWriteFailure(int error)
{
    if (!threadWriteFailure().failed)
        setThreadWriteFailure(WriteFailure{true, error});
}

uint32_t threadWriteBufferSize()
{
    return threadBufferSize();
}

size_t writeAllAt(int32_t handle, const unsigned char *bytes, size_t size, int64_t at, int *error)
{
    size_t done = 0;
    while (done < size) {
        const int64_t put =
            systemWriteAt(handle, bytes + done, size - done, at + static_cast<int64_t>(done), error);
        if (put <= 0) {
            // No progress and no error from the system: call it an I/O error
            // rather than loop.
            if (put == 0)
                *error = EIO;
            break;
        }
        done += static_cast<size_t>(put);
    }
    return done;
}

__attribute__((noinline)) bool flushWrites(int32_t handle, OpenFile *file)
{
    int error = 0;
    const size_t length = file->writeLength;
    const size_t put = writeAllAt(handle, file->writeBuffer, length, file->writeStart, &error);
    file->writeLength = 0;
    file->ready = true;
    if (put == length)
        return true;
    noteWriteFailure(error);
    file->position = file->writeStart + static_cast<int64_t>(put);
    return false;
}

__attribute__((noinline)) int32_t bufferedWrite(int32_t handle, OpenFile *file, const unsigned char *bytes,
                                                size_t size)
{
    if (file->writeBuffer == nullptr) {
        file->writeBuffer = static_cast<unsigned char *>(malloc(file->writeCapacity));
        if (file->writeBuffer == nullptr) {
            // No memory for the buffer: this handle writes unbuffered.
            file->writeCapacity = 0;
            int error = 0;
            const size_t put = writeAllAt(handle, bytes, size, file->position, &error);
            file->position += static_cast<int64_t>(put);
            if (put < size)
                noteWriteFailure(error);
            return static_cast<int32_t>(put);
        }
    }
    const int64_t callStart = file->position;
    const size_t capacity = file->writeCapacity;
    size_t done = 0;
    while (done < size) {
        const size_t left = size - done;
        if (file->writeLength == 0) {
            file->writeStart = file->position;
            // What fills the buffer anyway goes to the system as it is.
            if (left >= capacity) {
                int error = 0;
                const size_t put = writeAllAt(handle, bytes + done, left, file->position, &error);
                file->position += static_cast<int64_t>(put);
                done += put;
                if (put < left)
                    noteWriteFailure(error);
                break;
            }
        }
        const size_t room = capacity - file->writeLength;
        const size_t n = left < room ? left : room;
        memcpy(file->writeBuffer + file->writeLength, bytes + done, n);
        file->writeLength += static_cast<uint32_t>(n);
        file->position += static_cast<int64_t>(n);
        file->ready = false;
        done += n;
        if (file->writeLength == capacity && !flushWrites(handle, file)) {
            // Of this call's bytes, those before where the file now ends
            // reached it.
            const int64_t reached = file->position - callStart;
            return static_cast<int32_t>(reached <= 0 ? 0 : reached);
        }
    }
    return static_cast<int32_t>(done);
}

} // namespace kernel

extern "C" void hostBufferWrites(uint32_t bufferSize)
{
    kernel::setThreadBufferSize(bufferSize);
}

extern "C" int32_t hostTakeWriteFailure(int32_t *error)
{
    const kernel::WriteFailure failure = kernel::threadWriteFailure();
    kernel::setThreadWriteFailure(kernel::WriteFailure{false, 0});
    if (error != nullptr)
        *error = failure.failed ? failure.error : 0;
    return failure.failed ? 1 : 0;
}
