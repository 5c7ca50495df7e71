// File services over POSIX descriptors: the handle is the descriptor.
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <unistd.h>

#include "host/host_kernel.h"

namespace {

constexpr int32_t kMaxPosition = INT32_MAX;

} // namespace

extern "C" int32_t hostOpen(const char *path, int32_t flags, int32_t mode)
{
    if (path == nullptr)
        return -1;
    int openFlags = 0;
    if (flags == HOST_OPEN_READ_FLAGS && mode == HOST_OPEN_READ_MODE)
        openFlags = O_RDONLY;
    else if (flags == HOST_OPEN_WRITE_FLAGS && mode == HOST_OPEN_WRITE_MODE)
        openFlags = O_RDWR | O_CREAT | O_TRUNC;
    else
        return -1;
    int fd;
    do {
        fd = open(path, openFlags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? -1 : fd;
}

extern "C" void hostClose(int32_t handle)
{
    if (handle >= 0)
        close(handle);
}

extern "C" int32_t hostRead(int32_t handle, void *buffer, uint32_t count)
{
    if (handle < 0)
        return -1;
    const size_t size = count > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : count;
    ssize_t got;
    do {
        got = read(handle, buffer, size);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<int32_t>(got);
}

extern "C" int32_t hostWrite(int32_t handle, const void *buffer, uint32_t count)
{
    if (handle < 0)
        return 0;
    const size_t size = count > static_cast<uint32_t>(INT32_MAX) ? INT32_MAX : count;
    const char *bytes = static_cast<const char *>(buffer);
    size_t done = 0;
    while (done < size) {
        const ssize_t put = write(handle, bytes + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += static_cast<size_t>(put);
    }
    return static_cast<int32_t>(done);
}

extern "C" int32_t hostSeek(int32_t handle, int32_t offset, int32_t origin)
{
    if (handle < 0)
        return -1;
    int64_t target;
    if (origin == HOST_SEEK_SET) {
        target = offset;
    } else if (origin == HOST_SEEK_CUR) {
        const off_t current = lseek(handle, 0, SEEK_CUR);
        if (current < 0)
            return -1;
        target = static_cast<int64_t>(current) + offset;
    } else {
        return -1;
    }
    // Positions must fit the 32-bit result: never wrap, never go negative.
    if (target < 0 || target > kMaxPosition)
        return -1;
    if (lseek(handle, static_cast<off_t>(target), SEEK_SET) < 0)
        return -1;
    return static_cast<int32_t>(target);
}
