// SPDX-License-Identifier: MIT
#include "system/interrupts.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <new>

namespace {

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// An entry for unlinkat.
struct EntryAt {
    int folderFd;
    char name[NAME_MAX + 1];
};
static_assert(sizeof(EntryAt) <= kNotedEntryBytes, "an entry fits its storage");

// Set once, before any handler can run.
void (*cleanUpHook)() = nullptr;

sigset_t interruptSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kInterrupts)
        sigaddset(&set, signal);
    return set;
}

extern "C" void cleanUpAndDie(int signal)
{
    cleanUpHook();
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

} // namespace

bool describeEntry(int folderFd, const char *name, bool isFolder, NotedEntry &entry)
{
    const size_t length = std::strlen(name);
    if (length > NAME_MAX)
        return false;
    entry.isFolder = isFolder;
    auto *at = new (entry.bytes) EntryAt{};
    at->folderFd = folderFd;
    std::memcpy(at->name, name, length + 1);
    return true;
}

void removeNotedEntry(const NotedEntry &entry)
{
    const auto *at = std::launder(reinterpret_cast<const EntryAt *>(entry.bytes));
    unlinkat(at->folderFd, at->name, entry.isFolder ? AT_REMOVEDIR : 0);
}

void installControlHandler(void (*cleanUp)())
{
    cleanUpHook = cleanUp;
    struct sigaction handler {};
    handler.sa_handler = cleanUpAndDie;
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
