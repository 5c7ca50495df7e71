// SPDX-License-Identifier: MIT
// The rejoined stream where the system offers no stream of a program's own
// reading (POSIX calls alone, and Windows; Linux's is a glibc cookie
// stream, posix/linux_rejoined_stream.cpp). A descriptor that can be
// repositioned is moved back to where the head began and read as it is.
// Any other (a pipe, a FIFO, a terminal, the console) is fed by a thread
// through a pipe of the tool's own: the head first, then each read of the
// descriptor as it comes, so that the reader still takes what the input has
// at once rather than waiting for its end. The thread ends when the input
// ends or the stream is closed, and closes the descriptor then.
#include <cstring>
#include <new>

#include "xbmhost/system/descriptor.h"
#include "system/feed_thread.h"
#include "xbmhost/system/files.h"
#include "system/stream_head.h"

namespace {

constexpr size_t kFeedBuffer = 64 * 1024;

struct Feed {
    unsigned char head[kStreamHeadLimit];
    size_t length;
    int from;
    int to;
    unsigned char buffer[kFeedBuffer];
};

FILE *rereadFromHead(size_t length, int fd)
{
    const int64_t at = descriptorPosition(fd);
    const int64_t start = at - static_cast<int64_t>(length);
    if (at < 0 || start < 0 || !setDescriptorPosition(fd, start))
        return nullptr;
    FILE *whole = streamOfDescriptor(fd, "rb");
    if (whole == nullptr)
        setDescriptorPosition(fd, at);
    return whole;
}

FILE *feedThroughPipe(const unsigned char *head, size_t length, int fd)
{
    int ends[2];
    if (!makeFeedPipe(ends))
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
    FILE *whole = streamOfDescriptor(readEnd.get(), "rb");
    if (whole == nullptr) {
        delete feed;
        return nullptr;
    }
    readEnd.release();
    if (!startFeedThread(feed)) {
        delete feed;
        std::fclose(whole);
        return nullptr;
    }
    writeEnd.release(); // the thread's now
    return whole;
}

} // namespace

void runFeed(void *argument)
{
    Feed *feed = static_cast<Feed *>(argument);
    // A write into a pipe whose reader has closed it fails (EPIPE): the
    // feed ends there.
    bool open = writeAll(feed->to, feed->head, feed->length);
    while (open) {
        const ssize_t got = readRetrying(feed->from, feed->buffer, sizeof feed->buffer);
        open = got > 0 && writeAll(feed->to, feed->buffer, static_cast<size_t>(got));
    }
    closeDescriptor(feed->to);
    closeDescriptor(feed->from);
    delete feed;
}

FILE *rejoinStream(const unsigned char *head, size_t length, int fd)
{
    if (length > kStreamHeadLimit)
        return nullptr;
    FILE *whole = rereadFromHead(length, fd);
    return whole != nullptr ? whole : feedThroughPipe(head, length, fd);
}
