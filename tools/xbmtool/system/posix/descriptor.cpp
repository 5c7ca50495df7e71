// SPDX-License-Identifier: MIT
#include "system/descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

Descriptor::~Descriptor()
{
    reset();
}

void Descriptor::reset(int fd)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

bool Descriptor::close()
{
    const int fd = fd_;
    // Given up before the call, so that the destructor cannot close the number again, when it may
    // already belong to another file. Holding nothing counts as success.
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
}

int openRetrying(const char *path, int flags, mode_t mode)
{
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t readRetrying(int fd, void *buffer, size_t size)
{
    ssize_t got;
    do {
        got = read(fd, buffer, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

bool writeAll(int fd, const unsigned char *bytes, size_t size)
{
    size_t done = 0;
    while (done < size) {
        // A short write goes on from where it stopped: if 4 of 10 bytes are put, the next call
        // offers the 6 from bytes + 4.
        const ssize_t put = write(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}
