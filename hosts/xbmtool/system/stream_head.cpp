// SPDX-License-Identifier: MIT
#include "system/stream_head.h"

#include <sys/types.h>

#include "xbmhost/system/descriptor.h"

// Gathers the head over repeated reads, since a pipe may return less than asked: 16 bytes can
// arrive as 5, then 11.
long readStreamHead(int fd, unsigned char *head, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = readRetrying(fd, head + got, size - got);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<long>(got);
}
