// SPDX-License-Identifier: MIT
// Windows has no signals for the thread to hold: the console's control
// handler runs on a thread of the system's own.
#include "system/feed_thread.h"

#include <fcntl.h>
#include <io.h>

#include "xbmhost/system/win32/text.h"

namespace {

// As much as one read of the input takes.
constexpr unsigned int kPipeBuffer = 64 * 1024;

DWORD WINAPI feedThread(void *feed)
{
    runFeed(feed);
    return 0;
}

} // namespace

bool makeFeedPipe(int (&ends)[2])
{
    return _pipe(ends, kPipeBuffer, _O_BINARY | _O_NOINHERIT) == 0;
}

bool startFeedThread(void *feed)
{
    const HANDLE thread = CreateThread(nullptr, 0, feedThread, feed, 0, nullptr);
    if (thread == nullptr)
        return false;
    CloseHandle(thread);
    return true;
}
