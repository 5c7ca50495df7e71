/*
 * Builds a stream with fopencookie whose reads use up a small copied head before they reach the
 * wrapped stream. One heap object is the cookie: rejoinStream fills it, readRejoined advances
 * through it, and closeRejoined closes the wrapped stream and frees it.
 */
#include "stream_head.h"

#include <sys/types.h>

#include <cstring>
#include <new>

namespace {

struct Rejoined {
    unsigned char head[kStreamHeadLimit];
    size_t length;
    size_t given;
    FILE *rest;
};

extern "C" ssize_t readRejoined(void *cookie, char *buffer, size_t size)
{
    auto &stream = *static_cast<Rejoined *>(cookie);
    if (stream.given < stream.length) {
        const size_t left = stream.length - stream.given;
        // Stops at the head's end: with length 8, given 5 and size 4096 this yields 3 bytes, and
        // the next call reads rest.
        const size_t n = size < left ? size : left;
        std::memcpy(buffer, stream.head + stream.given, n);
        stream.given += n;
        return static_cast<ssize_t>(n);
    }
    const size_t got = std::fread(buffer, 1, size, stream.rest);
    // A 0 would pass for the end of the file, so an error becomes -1.
    if (got == 0 && std::ferror(stream.rest))
        return -1;
    return static_cast<ssize_t>(got);
}

extern "C" int closeRejoined(void *cookie)
{
    auto *stream = static_cast<Rejoined *>(cookie);
    const int closed = std::fclose(stream->rest);
    delete stream;
    return closed;
}

} // namespace

FILE *rejoinStream(const unsigned char *head, size_t length, FILE *rest)
{
    if (length > kStreamHeadLimit)
        return nullptr;
    auto *stream = new (std::nothrow) Rejoined{};
    if (stream == nullptr)
        return nullptr;
    std::memcpy(stream->head, head, length);
    stream->length = length;
    stream->rest = rest;
    cookie_io_functions_t functions{};
    functions.read = readRejoined;
    functions.close = closeRejoined;
    FILE *whole = fopencookie(stream, "rb", functions);
    if (whole == nullptr)
        delete stream;
    return whole;
}
