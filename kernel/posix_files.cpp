// SPDX-License-Identifier: MIT
// The system calls under the file services, on POSIX: the handle is the
// descriptor itself.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "kernel/system_files.h"

namespace kernel {

int32_t systemOpen(const char *path, bool forWriting)
{
    const int flags = forWriting ? O_RDWR | O_CREAT | O_TRUNC : O_RDONLY;
    int fd;
    do {
        fd = open(path, flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? -1 : fd;
}

int systemClose(int32_t handle)
{
    // After EINTR the descriptor is closed all the same and nothing says
    // the data was lost.
    if (close(handle) != 0 && errno != EINTR)
        return errno;
    return 0;
}

int64_t systemRead(int32_t handle, void *buffer, size_t size)
{
    ssize_t got;
    do {
        got = read(handle, buffer, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

int64_t systemReadAt(int32_t handle, void *buffer, size_t size, int64_t at)
{
    ssize_t got;
    do {
        got = pread(handle, buffer, size, static_cast<off_t>(at));
    } while (got < 0 && errno == EINTR);
    return got;
}

int64_t systemWrite(int32_t handle, const void *bytes, size_t size, int *error)
{
    ssize_t put;
    do {
        put = write(handle, bytes, size);
    } while (put < 0 && errno == EINTR);
    if (put < 0)
        *error = errno;
    return put;
}

int64_t systemWriteAt(int32_t handle, const void *bytes, size_t size, int64_t at, int *error)
{
    ssize_t put;
    do {
        put = pwrite(handle, bytes, size, static_cast<off_t>(at));
    } while (put < 0 && errno == EINTR);
    if (put < 0)
        *error = errno;
    return put;
}

int64_t systemPosition(int32_t handle)
{
    const off_t at = lseek(handle, 0, SEEK_CUR);
    return at < 0 ? -1 : static_cast<int64_t>(at);
}

bool systemSetPosition(int32_t handle, int64_t at)
{
    return lseek(handle, static_cast<off_t>(at), SEEK_SET) >= 0;
}

} // namespace kernel
