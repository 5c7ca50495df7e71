// SPDX-License-Identifier: MIT
// What the rejoined stream of system/rejoined_stream.cpp needs of the
// system to feed a pipe from a thread. One file per kind of system:
// posix/feed_thread.cpp (pipe and pthreads) and win32/feed_thread.cpp.
#ifndef XBMTOOL_FEED_THREAD_H
#define XBMTOOL_FEED_THREAD_H

// A pipe, both ends binary and not inherited by programs the tool starts:
// ends[0] to read, ends[1] to write. False on failure.
bool makeFeedPipe(int (&ends)[2]);

// Runs runFeed(feed) on a thread of its own that nobody waits for. It
// holds every signal: an interrupt that the tool holds back
// (InterruptsHeld) must wait for it, not reach the handler there, and a
// write into a pipe whose reader has gone must fail rather than raise
// SIGPIPE. False when no thread could be started.
bool startFeedThread(void *feed);

// The thread's work, in system/rejoined_stream.cpp.
void runFeed(void *feed);

#endif
