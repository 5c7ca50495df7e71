// SPDX-License-Identifier: MIT
// Interrupts on Windows: Ctrl-C, Ctrl-Break and the console's closing reach
// a handler that the system runs on a thread of its own. It removes every
// noted entry and ends the process as a console program ends on Ctrl-C,
// with STATUS_CONTROL_C_EXIT (0xC000013A). Holding the interrupts back is a
// lock that the handler takes too: it waits while a step that must not be
// cut in half runs, and once it has the lock nothing more is made.
//
// Each noted entry is kept as its full path in fixed storage, so that the
// handler neither allocates nor depends on the working folder.
#include <cstdlib>
#include <cstring>

#include "output/signal_cleanup.h"
#include "system/win32/text.h"

namespace {

constexpr int kSlots = 8;
constexpr size_t kLongestPath = 1024;

struct Slot {
    bool used;
    bool isFolder;
    wchar_t path[kLongestPath];
};

// Written and read only under the lock: the process-wide state that a
// handler needs by its nature.
Slot slots[kSlots];
CRITICAL_SECTION lock;
INIT_ONCE lockMade = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK makeLock(INIT_ONCE *, void *, void **)
{
    InitializeCriticalSection(&lock);
    return TRUE;
}

CRITICAL_SECTION &heldLock()
{
    InitOnceExecuteOnce(&lockMade, makeLock, nullptr, nullptr);
    return lock;
}

void removeNoted(bool folders)
{
    for (int i = kSlots - 1; i >= 0; --i) {
        const Slot &slot = slots[i];
        if (slot.used && slot.isFolder == folders)
            folders ? RemoveDirectoryW(slot.path) : DeleteFileW(slot.path);
    }
}

BOOL WINAPI removeTemporariesAndEnd(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    EnterCriticalSection(&heldLock());
    // Files first: a noted folder is empty only once its file is gone.
    removeNoted(false);
    removeNoted(true);
    ExitProcess(STATUS_CONTROL_C_EXIT); // with the lock: nothing more is made
    return TRUE;
}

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
    heldLock();
    SetConsoleCtrlHandler(removeTemporariesAndEnd, TRUE);
}

int noteTemporary(int folderFd, const char *name, bool isFolder)
{
    std::wstring path;
    if (!pathInFolder(folderFd, name, path) || path.size() >= kLongestPath)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        Slot &slot = slots[i];
        if (slot.used)
            continue;
        slot.isFolder = isFolder;
        std::memcpy(slot.path, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
        slot.used = true;
        return i;
    }
    return -1;
}

void forgetTemporary(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    InterruptsHeld held;
    slots[slot].used = false;
}

InterruptsHeld::InterruptsHeld() : previous_{}
{
    EnterCriticalSection(&heldLock());
}

InterruptsHeld::~InterruptsHeld()
{
    LeaveCriticalSection(&heldLock());
}
