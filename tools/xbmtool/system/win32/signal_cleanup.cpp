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
// FILE_DISPOSITION_INFO_EX is declared for Windows 10 (1607) and later; an
// older system refuses it at run time, and the plain delete stands.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00

#include <cstdlib>
#include <cstring>

#include "output/signal_cleanup.h"
#include "system/win32/text.h"

namespace {

constexpr int kSlots = 8;
// FileDispositionInfoEx, which the headers name only for a later
// _WIN32_WINNT than they can be given.
constexpr FILE_INFO_BY_HANDLE_CLASS kDispositionEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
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

// A file that another handle holds open (the module's, in the middle of a
// save) would stay in its folder until that handle closes, keeping the
// folder from being removed: its name goes at once, as on POSIX, where the
// system allows it; else it goes when the process ends.
void removeFile(const wchar_t *path)
{
    const HANDLE file = CreateFileW(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    FILE_DISPOSITION_INFO_EX disposition{FILE_DISPOSITION_FLAG_DELETE |
                                         FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
    const bool removed = file != INVALID_HANDLE_VALUE &&
                         SetFileInformationByHandle(file, kDispositionEx, &disposition, sizeof disposition);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!removed)
        DeleteFileW(path);
}

// A folder whose file is still open elsewhere (its name gone, but the
// file there until its last handle closes) is removed when the process's
// handles close: this one, opened last, closes after the file's.
void removeFolderAtExit(const wchar_t *path)
{
    CreateFileW(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT,
                nullptr);
}

void removeNoted(bool folders)
{
    // A folder that is the working folder cannot be removed: the system's
    // own folder is one that the tool never makes anything in.
    wchar_t elsewhere[MAX_PATH + 1];
    if (folders && GetSystemDirectoryW(elsewhere, MAX_PATH + 1) - 1u < MAX_PATH)
        SetCurrentDirectoryW(elsewhere);
    for (int i = kSlots - 1; i >= 0; --i) {
        const Slot &slot = slots[i];
        if (!slot.used || slot.isFolder != folders)
            continue;
        if (!folders)
            removeFile(slot.path);
        else if (!RemoveDirectoryW(slot.path) && GetLastError() == ERROR_DIR_NOT_EMPTY)
            removeFolderAtExit(slot.path);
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
