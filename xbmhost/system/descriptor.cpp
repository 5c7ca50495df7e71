// SPDX-License-Identifier: MIT
#include "xbmhost/system/descriptor.h"

#include <cerrno>

// Closes an owned descriptor once at most, and repeats writeSome until a whole buffer is out or a
// write fails.
Descriptor::~Descriptor()
{
    reset();
}

void Descriptor::reset(int fd)
{
    if (fd_ >= 0)
        closeDescriptor(fd_);
    fd_ = fd;
}

bool Descriptor::close()
{
    const int fd = fd_;
    // Forgotten before the close, so that the destructor does not try again after a failure.
    fd_ = -1;
    return fd < 0 || closeDescriptor(fd);
}

bool writeAll(int fd, const unsigned char *bytes, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t put = writeSome(fd, bytes + done, size - done);
        if (put <= 0) {
            if (put == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}
