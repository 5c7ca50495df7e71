// SPDX-License-Identifier: MIT
// Descriptors of the C runtime, over the system's handles. No call of these
// is interrupted by a signal on Windows.
#include "xbmhost/system/descriptor.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>
#include <string>

#include "xbmhost/system/win32/text.h"

bool closeDescriptor(int fd)
{
    return _close(fd) == 0;
}

int openRetrying(const char *path, int flags, mode_t mode)
{
    std::wstring wide;
    if (!wideFromUtf8(path, wide))
        return -1;
    return _wopen(wide.c_str(), flags | _O_BINARY | _O_NOINHERIT, mode);
}

ssize_t readRetrying(int fd, void *buffer, size_t size)
{
    const unsigned int asked = size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size);
    const int got = _read(fd, buffer, asked);
    // A pipe whose writer has gone ends the input, as on POSIX.
    if (got < 0 && errno == EPIPE)
        return 0;
    return got;
}

ssize_t writeSome(int fd, const unsigned char *bytes, size_t size)
{
    const unsigned int asked = size > INT_MAX ? INT_MAX : static_cast<unsigned int>(size);
    return _write(fd, bytes, asked);
}
