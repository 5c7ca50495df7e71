// SPDX-License-Identifier: MIT
// What the interrupt clean-up (output/signal_cleanup.h) asks of the system:
// a handler for the interrupts, a way to hold them back, and the removal of
// a noted entry from fixed storage, which a handler can do without
// allocating or depending on the working folder. One file per kind of
// system: posix/interrupts.cpp (SIGINT, SIGTERM, SIGHUP and SIGPIPE through
// sigaction, held with sigprocmask, an entry as a folder descriptor and a
// name for unlinkat) and win32/interrupts.cpp (Ctrl-C, Ctrl-Break and the
// console's closing through the console's control handler, held with a lock
// that the handler takes too, an entry as its full path).
#ifndef XBMTOOL_INTERRUPTS_H
#define XBMTOOL_INTERRUPTS_H

#include <cstddef>

// An entry as the system removes it, in storage of its own.
constexpr size_t kNotedEntryBytes = 2048;
struct NotedEntry {
    bool isFolder;
    alignas(std::max_align_t) unsigned char bytes[kNotedEntryBytes];
};

// Fills entry for the name in the folder open as folderFd; false when it
// does not fit.
bool describeEntry(int folderFd, const char *name, bool isFolder, NotedEntry &entry);

// Removes the entry, a file or an empty folder, as a handler may.
void removeNotedEntry(const NotedEntry &entry);

// Has each interrupt that the tool was not started with ignored call
// cleanUp, with the interrupts held, and then end the process as that
// interrupt ends a program of the system.
void installControlHandler(void (*cleanUp)());

// Holds the interrupts back while it lives. One that arrives meanwhile is
// acted on when it goes.
// What it keeps of what was held before, for the system to restore:
// POSIX's signal mask (128 bytes in glibc, fewer elsewhere).
constexpr size_t kHeldStateBytes = 128;

class InterruptsHeld {
  public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld &) = delete;
    InterruptsHeld &operator=(const InterruptsHeld &) = delete;

  private:
    alignas(std::max_align_t) unsigned char previous_[kHeldStateBytes];
};

#endif
