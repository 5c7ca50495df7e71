// SPDX-License-Identifier: MIT
// The rejoined stream as a glibc cookie stream: reads come from the head
// first, then straight from the descriptor, with nothing copied in between.
#include "system/stream_head.h"

#include <sys/types.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "xbmhost/system/descriptor.h"

namespace {

// Serves a stream whose reads first drain a saved head and then go straight to the descriptor.
// rejoinStream allocates this state and hands it to fopencookie as the cookie, through which both
// callbacks reach it. Closing the stream closes the descriptor and frees the state.
struct Rejoined {
    unsigned char head[kStreamHeadLimit];
    size_t length;
    size_t given;
    int fd;
};

extern "C" ssize_t readRejoined(void *cookie, char *buffer, size_t size)
{
    auto &stream = *static_cast<Rejoined *>(cookie);
    if (stream.given < stream.length) {
        const size_t left = stream.length - stream.given;
        // A read stops where the head ends, even if more was asked: with 16 bytes held and 10
        // given, a request for 4096 returns 6, and the next one reads fd.
        const size_t n = size < left ? size : left;
        std::memcpy(buffer, stream.head + stream.given, n);
        stream.given += n;
        return static_cast<ssize_t>(n);
    }
    return readRetrying(stream.fd, buffer, size);
}

extern "C" int closeRejoined(void *cookie)
{
    auto *stream = static_cast<Rejoined *>(cookie);
    const int closed = close(stream->fd);
    delete stream;
    return closed;
}

} // namespace

FILE *rejoinStream(const unsigned char *head, size_t length, int fd)
{
    if (length > kStreamHeadLimit)
        return nullptr;
    auto *stream = new (std::nothrow) Rejoined{};
    if (stream == nullptr)
        return nullptr;
    std::memcpy(stream->head, head, length);
    stream->length = length;
    stream->fd = fd;
    cookie_io_functions_t functions{};
    functions.read = readRejoined;
    functions.close = closeRejoined;
    FILE *whole = fopencookie(stream, "rb", functions);
    // No stream took the state over, so it is freed here; fd stays open for the caller.
    if (whole == nullptr)
        delete stream;
    return whole;
}
