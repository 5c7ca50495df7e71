// SPDX-License-Identifier: MIT
// The rejoined stream on Windows. A disk file is moved back to where the
// head began and read as it is. Any other input (a pipe, the console) is fed
// by a thread through a pipe of the tool's own: the head first, then each
// read of the input as it comes. The thread ends when the input ends or the
// stream is closed, and closes the descriptor then.
#include "system/stream_head.h"

#include <fcntl.h>
#include <io.h>

#include <cstring>
#include <new>

#include "system/descriptor.h"
#include "system/win32/text.h"

namespace {

constexpr size_t kFeedBuffer = 64 * 1024;

struct Feed {
    unsigned char head[kStreamHeadLimit];
    size_t length;
    int from;
    int to;
    unsigned char buffer[kFeedBuffer];
};

DWORD WINAPI feedPipe(void *argument)
{
    Feed *feed = static_cast<Feed *>(argument);
    bool open = writeAll(feed->to, feed->head, feed->length);
    while (open) {
        const ssize_t got = readRetrying(feed->from, feed->buffer, sizeof feed->buffer);
        open = got > 0 && writeAll(feed->to, feed->buffer, static_cast<size_t>(got));
    }
    _close(feed->to);
    _close(feed->from);
    delete feed;
    return 0;
}

FILE *rereadFromHead(size_t length, int fd)
{
    if (GetFileType(handleOf(fd)) != FILE_TYPE_DISK)
        return nullptr;
    const int64_t at = _lseeki64(fd, 0, SEEK_CUR);
    const int64_t start = at - static_cast<int64_t>(length);
    if (at < 0 || start < 0 || _lseeki64(fd, start, SEEK_SET) != start)
        return nullptr;
    FILE *whole = _fdopen(fd, "rb");
    if (whole == nullptr)
        _lseeki64(fd, at, SEEK_SET);
    return whole;
}

FILE *feedThroughPipe(const unsigned char *head, size_t length, int fd)
{
    int ends[2];
    if (_pipe(ends, kFeedBuffer, _O_BINARY | _O_NOINHERIT) != 0)
        return nullptr;
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);
    auto *feed = new (std::nothrow) Feed{};
    if (feed == nullptr)
        return nullptr;
    std::memcpy(feed->head, head, length);
    feed->length = length;
    feed->from = fd;
    feed->to = writeEnd.get();
    FILE *whole = _fdopen(readEnd.get(), "rb");
    if (whole == nullptr) {
        delete feed;
        return nullptr;
    }
    readEnd.release();
    const HANDLE thread = CreateThread(nullptr, 0, feedPipe, feed, 0, nullptr);
    if (thread == nullptr) {
        delete feed;
        std::fclose(whole);
        return nullptr;
    }
    CloseHandle(thread);
    writeEnd.release(); // the thread's now
    return whole;
}

} // namespace

FILE *rejoinStream(const unsigned char *head, size_t length, int fd)
{
    if (length > kStreamHeadLimit)
        return nullptr;
    FILE *whole = rereadFromHead(length, fd);
    return whole != nullptr ? whole : feedThroughPipe(head, length, fd);
}
