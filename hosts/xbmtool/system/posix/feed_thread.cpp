// SPDX-License-Identifier: MIT
#include "system/feed_thread.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "xbmhost/system/descriptor.h"

namespace {

// Makes a close-on-exec pipe and starts a detached thread that runs the feed it is given. Nothing
// joins that thread, so the result of starting it is all the caller learns here.
bool closeOnExec(int fd)
{
    const int flags = fcntl(fd, F_GETFD);
    return flags >= 0 && fcntl(fd, F_SETFD, flags | FD_CLOEXEC) == 0;
}

extern "C" void *feedThread(void *feed)
{
    runFeed(feed);
    return nullptr;
}

} // namespace

bool makeFeedPipe(int (&ends)[2])
{
    if (pipe(ends) != 0)
        return false;
    // pipe() sets no flags, so each end is marked afterwards; if either marking fails, both ends
    // are closed.
    if (closeOnExec(ends[0]) && closeOnExec(ends[1]))
        return true;
    closeDescriptor(ends[0]);
    closeDescriptor(ends[1]);
    return false;
}

bool startFeedThread(void *feed)
{
    // Started with every signal held, which the thread inherits.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    // With SIGPIPE held in the thread, writing to a pipe whose reader has gone returns EPIPE
    // instead of ending the process.
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    pthread_attr_t attributes;
    pthread_t thread;
    bool started = pthread_attr_init(&attributes) == 0;
    if (started) {
        started = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0 &&
                  pthread_create(&thread, &attributes, feedThread, feed) == 0;
        pthread_attr_destroy(&attributes);
    }
    // Restored whether or not the thread started, so the caller's own mask is unchanged.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return started;
}
