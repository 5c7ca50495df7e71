// SPDX-License-Identifier: MIT
// Interrupts on Windows: Ctrl-C, Ctrl-Break and the console's closing reach
// a handler that the system runs on a thread of its own. It cleans up and
// ends the process as a console program ends on Ctrl-C, with
// STATUS_CONTROL_C_EXIT (0xC000013A). Holding the interrupts back is a
// lock that the handler takes too: it waits while a step that must not be
// cut in half runs, and once it has the lock nothing more is made.
//
// FILE_DISPOSITION_INFO_EX is declared for Windows 10 (1607) and later; an
// older system refuses it at run time, and the plain delete stands.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00

#include <cstring>
#include <new>

#include "system/interrupts.h"
#include "xbmhost/system/win32/text.h"

namespace {

// FileDispositionInfoEx, which the headers name only for a later
// _WIN32_WINNT than they can be given.
constexpr FILE_INFO_BY_HANDLE_CLASS kDispositionEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);

// An entry by its full path.
struct EntryPath {
    wchar_t path[kNotedEntryBytes / sizeof(wchar_t)];
};
static_assert(sizeof(EntryPath) <= kNotedEntryBytes, "an entry fits its storage");

// The lock, and what the handler calls: the process-wide state that a
// handler needs by its nature.
CRITICAL_SECTION lock;
INIT_ONCE lockMade = INIT_ONCE_STATIC_INIT;
void (*cleanUpHook)() = nullptr;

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

void removeFolder(const wchar_t *path)
{
    // A folder that is the working folder cannot be removed: the system's
    // own folder is one that the tool never makes anything in.
    wchar_t elsewhere[MAX_PATH + 1];
    if (GetSystemDirectoryW(elsewhere, MAX_PATH + 1) - 1u < MAX_PATH)
        SetCurrentDirectoryW(elsewhere);
    if (!RemoveDirectoryW(path) && GetLastError() == ERROR_DIR_NOT_EMPTY)
        removeFolderAtExit(path);
}

BOOL WINAPI cleanUpAndEnd(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    EnterCriticalSection(&heldLock());
    cleanUpHook();
    ExitProcess(STATUS_CONTROL_C_EXIT); // with the lock: nothing more is made
    return TRUE;
}

} // namespace

bool describeEntry(int folderFd, const char *name, bool isFolder, NotedEntry &entry)
{
    std::wstring path;
    if (!pathInFolder(folderFd, name, path) || path.size() >= sizeof(EntryPath::path) / sizeof(wchar_t))
        return false;
    entry.isFolder = isFolder;
    auto *at = new (entry.bytes) EntryPath{};
    std::memcpy(at->path, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    return true;
}

void removeNotedEntry(const NotedEntry &entry)
{
    const auto *at = std::launder(reinterpret_cast<const EntryPath *>(entry.bytes));
    if (entry.isFolder)
        removeFolder(at->path);
    else
        removeFile(at->path);
}

void installControlHandler(void (*cleanUp)())
{
    cleanUpHook = cleanUp;
    heldLock();
    SetConsoleCtrlHandler(cleanUpAndEnd, TRUE);
}

InterruptsHeld::InterruptsHeld() : previous_{}
{
    EnterCriticalSection(&heldLock());
}

InterruptsHeld::~InterruptsHeld()
{
    LeaveCriticalSection(&heldLock());
}
