/*
 * Closes the held descriptor; close() forgets it first, so a failed close is not repeated.
 */
#include "descriptor.h"

#include <unistd.h>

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
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
}
