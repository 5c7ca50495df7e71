// SPDX-License-Identifier: MIT
// The rejoined stream on POSIX calls alone, which offer no stream of a
// program's own reading. A descriptor that can be repositioned is moved back
// to where the head began and read as it is. Any other (a pipe, a FIFO, a
// terminal) is fed by a thread through a pipe of the tool's own: the head
// first, then each read of the descriptor as it comes, so that the reader
// still takes what the input has at once rather than waiting for its end.
// The thread ends when the input ends or the stream is closed, and closes
// the descriptor then.
#include "system/stream_head.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "system/descriptor.h"

namespace {

constexpr size_t kFeedBuffer = 64 * 1024;

struct Feed {
    unsigned char head[kStreamHeadLimit];
    size_t length;
    int from;
    int to;
    unsigned char buffer[kFeedBuffer];
};

extern "C" void *feedPipe(void *argument)
{
    Feed *feed = static_cast<Feed *>(argument);
    // A write into a pipe whose reader has closed it fails with EPIPE: the
    // thread holds every signal, so SIGPIPE does not end the process.
    bool open = writeAll(feed->to, feed->head, feed->length);
    while (open) {
        const ssize_t got = readRetrying(feed->from, feed->buffer, sizeof feed->buffer);
        open = got > 0 && writeAll(feed->to, feed->buffer, static_cast<size_t>(got));
    }
    close(feed->to);
    close(feed->from);
    delete feed;
    return nullptr;
}

bool closeOnExec(int fd)
{
    const int flags = fcntl(fd, F_GETFD);
    return flags >= 0 && fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == 0;
}

FILE *rereadFromHead(size_t length, int fd)
{
    const off_t at = lseek(fd, 0, SEEK_CUR);
    const off_t start = at - static_cast<off_t>(length);
    if (at < 0 || start < 0 || lseek(fd, start, SEEK_SET) != start)
        return nullptr;
    FILE *whole = fdopen(fd, "rb");
    if (whole == nullptr)
        lseek(fd, at, SEEK_SET);
    return whole;
}

FILE *feedThroughPipe(const unsigned char *head, size_t length, int fd)
{
    int ends[2];
    if (pipe(ends) != 0)
        return nullptr;
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);
    if (!closeOnExec(ends[0]) || !closeOnExec(ends[1]))
        return nullptr;
    auto *feed = new (std::nothrow) Feed{};
    if (feed == nullptr)
        return nullptr;
    std::memcpy(feed->head, head, length);
    feed->length = length;
    feed->from = fd;
    feed->to = writeEnd.get();
    FILE *whole = fdopen(readEnd.get(), "rb");
    if (whole == nullptr) {
        delete feed;
        return nullptr;
    }
    readEnd.release();

    // The thread starts with every signal held: an interrupt that the tool
    // holds back (InterruptsHeld) must wait for it, not reach the handler
    // here meanwhile.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_attr_t attributes;
    pthread_t thread;
    bool started = pthread_attr_init(&attributes) == 0;
    if (started) {
        started = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
                  pthread_create(&thread, &attributes, feedPipe, feed) == 0;
        pthread_attr_destroy(&attributes);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!started) {
        delete feed;
        std::fclose(whole);
        return nullptr;
    }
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
