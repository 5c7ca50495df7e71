// SPDX-License-Identifier: MIT
#include "output/signal_cleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// A run has at most a spooled input and a folder with one file in it at
// once; the rest is headroom.
constexpr int kSlots = 8;

struct Slot {
    volatile sig_atomic_t used;
    int folderFd;
    bool isFolder;
    char name[NAME_MAX + 1];
};

// Written only while the signals are held, read only by the handler: the
// process-wide state that a handler needs by its nature.
Slot slots[kSlots];

sigset_t interruptSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kInterrupts)
        sigaddset(&set, signal);
    return set;
}

void removeNoted(bool folders)
{
    for (int i = kSlots - 1; i >= 0; --i) {
        const Slot &slot = slots[i];
        if (slot.used && slot.isFolder == folders)
            unlinkat(slot.folderFd, slot.name, folders ? AT_REMOVEDIR : 0);
    }
}

extern "C" void removeTemporariesAndDie(int signal)
{
    // Files first: a noted folder is empty only once its file is gone.
    removeNoted(false);
    removeNoted(true);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal); // not reached: the default action ends the process
}

// An exit that skips the owners' destructors, as a library's fatal error
// does, leaves nothing either.
extern "C" void removeTemporariesAtExit()
{
    InterruptsHeld held;
    removeNoted(false);
    removeNoted(true);
}

} // namespace

void installInterruptCleanup()
{
    std::atexit(removeTemporariesAtExit);
    struct sigaction handler {};
    handler.sa_handler = removeTemporariesAndDie;
    // One signal at a time: a second one waits for the first to finish.
    handler.sa_mask = interruptSet();
    // One call per signal sets the handler and returns the action it
    // replaces; a signal that was ignored is ignored again at once, which
    // also discards one pending. Held meanwhile, none can arrive while an
    // ignored one has the handler.
    InterruptsHeld held;
    for (const int signal : kInterrupts) {
        struct sigaction previous {};
        if (sigaction(signal, &handler, &previous) == 0 && previous.sa_handler == SIG_IGN)
            sigaction(signal, &previous, nullptr);
    }
}

int noteTemporary(int folderFd, const char *name, bool isFolder)
{
    const size_t length = std::strlen(name);
    if (length > NAME_MAX)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        Slot &slot = slots[i];
        if (slot.used)
            continue;
        slot.folderFd = folderFd;
        slot.isFolder = isFolder;
        std::memcpy(slot.name, name, length + 1);
        std::atomic_signal_fence(std::memory_order_release);
        slot.used = 1;
        return i;
    }
    return -1;
}

void forgetTemporary(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    slots[slot].used = 0;
}

static_assert(sizeof(sigset_t) <= kHeldStateBytes, "the held signal mask fits its storage");

InterruptsHeld::InterruptsHeld()
{
    const sigset_t set = interruptSet();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &set, &previous);
    std::memcpy(previous_, &previous, sizeof previous);
}

InterruptsHeld::~InterruptsHeld()
{
    sigset_t previous;
    std::memcpy(&previous, previous_, sizeof previous);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}
