// SPDX-License-Identifier: MIT
// Interrupts that leave nothing behind: on POSIX SIGINT, SIGTERM, SIGHUP and
// SIGPIPE, on Windows Ctrl-C, Ctrl-Break and the closing of the console,
// remove every temporary entry that the run has noted, files first, then
// end the process by the same interrupt, so that its parent sees it (a
// shell reports 128 plus the signal's number; Windows gives exit code
// 0xC000013A, as a console program ends on Ctrl-C). A signal that the tool
// was started with ignored stays ignored, as nohup and a shell's background
// jobs expect.
//
// The table of noted entries and the order of their removal are here
// (signal_cleanup.cpp), once; the handler, the holding and the removal of
// one entry are the system's (system/interrupts.h).
#ifndef XBMTOOL_SIGNAL_CLEANUP_H
#define XBMTOOL_SIGNAL_CLEANUP_H

#include "system/interrupts.h"

// Sets the handler, and has an exit that skips the owners of the entries
// (std::exit, from a library's fatal error) remove them too.
void installInterruptCleanup();

// Notes the entry name in the folder open as folderFd, which must stay open
// until the entry is forgotten. Returns a slot for forgetTemporary, or -1
// when the name is too long or every slot is taken. The caller holds the
// interrupts (InterruptsHeld) meanwhile, for steps that an interrupt must
// not cut in half: making an entry and noting it, and rewriting OUT in
// place.
int noteTemporary(int folderFd, const char *name, bool isFolder);

// The entry is gone, or kept under another name: an interrupt leaves it.
void forgetTemporary(int slot);

#endif
