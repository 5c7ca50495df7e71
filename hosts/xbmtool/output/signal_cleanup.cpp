// SPDX-License-Identifier: MIT
#include "output/signal_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace {

// A run has at most a spooled input and a folder with one file in it at
// once; the rest is headroom.
constexpr int kSlots = 8;

struct Slot {
    volatile sig_atomic_t used;
    NotedEntry entry;
};

// Written only while the interrupts are held, read by the handler: the
// process-wide state that a handler needs by its nature.
Slot slots[kSlots];

void removeNoted(bool folders)
{
    for (int i = kSlots - 1; i >= 0; --i) {
        const Slot &slot = slots[i];
        if (slot.used && slot.entry.isFolder == folders)
            removeNotedEntry(slot.entry);
    }
}

// Files first: a noted folder is empty only once its file is gone.
void removeAllNoted()
{
    removeNoted(false);
    removeNoted(true);
}

// An exit that skips the owners' destructors, as a library's fatal error
// does, leaves nothing either.
extern "C" void removeTemporariesAtExit()
{
    InterruptsHeld held;
    removeAllNoted();
}

} // namespace

void installInterruptCleanup()
{
    std::atexit(removeTemporariesAtExit);
    installControlHandler(removeAllNoted);
}

int noteTemporary(int folderFd, const char *name, bool isFolder)
{
    for (int i = 0; i < kSlots; ++i) {
        Slot &slot = slots[i];
        if (slot.used)
            continue;
        if (!describeEntry(folderFd, name, isFolder, slot.entry))
            return -1;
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
    InterruptsHeld held;
    slots[slot].used = 0;
}
