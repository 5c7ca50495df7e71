// SPDX-License-Identifier: MIT
#include "xbmhost/system/descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

// Hands descriptor calls to POSIX, repeating open, read and write on EINTR but calling close just
// once.
bool closeDescriptor(int fd)
{
    // Not repeated on EINTR: Linux has freed the number by then, and another thread may already
    // hold it.
    return ::close(fd) == 0;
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

ssize_t writeSome(int fd, const unsigned char *bytes, size_t size)
{
    ssize_t put;
    do {
        put = write(fd, bytes, size);
    } while (put < 0 && errno == EINTR);
    return put;
}
