// SPDX-License-Identifier: MIT
// Interrupts that leave nothing behind. On POSIX (posix/signal_cleanup.cpp)
// SIGINT, SIGTERM, SIGHUP and SIGPIPE
// remove every temporary entry that the run has noted, then end the process
// by the same signal, so that its parent sees it (a shell reports 128 plus
// the signal's number). A signal that the tool was started with ignored
// stays ignored, as nohup and a shell's background jobs expect.
//
// The handler reads only fixed storage: each noted entry is a folder
// descriptor and a name of at most NAME_MAX bytes, removed with unlinkat, so
// it neither allocates nor depends on the working folder.
//
// On Windows (win32/signal_cleanup.cpp) Ctrl-C, Ctrl-Break and the closing
// of the console do the same, and end the process with exit code
// 0xC000013A, as a console program ends on Ctrl-C.
#ifndef XBMTOOL_SIGNAL_CLEANUP_H
#define XBMTOOL_SIGNAL_CLEANUP_H

#include <cstddef>

// Sets the handler for each of the four signals that is not ignored, and
// has an exit that skips the owners of the entries (std::exit, from a
// library's fatal error) remove them too.
void installInterruptCleanup();

// Notes the entry name in the folder open as folderFd, which must stay open
// until the entry is forgotten. Returns a slot for forgetTemporary, or -1
// when the name is too long or every slot is taken. The caller holds the
// interrupts (InterruptsHeld) meanwhile.
int noteTemporary(int folderFd, const char *name, bool isFolder);

// The entry is gone, or kept under another name: an interrupt leaves it.
void forgetTemporary(int slot);

// Holds the four signals back while it lives, for steps that an interrupt
// must not cut in half: making an entry and noting it, and rewriting OUT in
// place. A signal that arrives meanwhile is acted on when it goes.
// What InterruptsHeld keeps of what was held before, for the system to
// restore: POSIX's signal mask (128 bytes in glibc, fewer elsewhere).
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
