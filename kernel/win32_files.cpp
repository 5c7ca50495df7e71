// SPDX-License-Identifier: MIT
// The system calls under the file services, on Windows. A handle is an
// index into a table of HANDLEs, the lowest free one, as POSIX hands out
// descriptors: hosts and the module see small non-negative numbers only.
//
// Paths arrive in UTF-8 and are opened as UTF-16 with CreateFileW. A path
// whose full form reaches MAX_PATH is opened through its "\\?\" form, which
// has no such limit (and no '/' or '..' of its own: GetFullPathNameW
// resolves them first).
//
// Reads and writes at an offset go through OVERLAPPED offsets on the
// synchronous handle. Unlike pread they also move the handle's own file
// pointer, which the file services no longer use once they have the
// position.
//
// Errors are reported as errno values, mapped from GetLastError.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "kernel/system_files.h"

namespace {

// Open files at once, per process.
constexpr uint32_t kHandleSlots = 1u << 16;
HANDLE handles[kHandleSlots]; // null: free

HANDLE handleOf(int32_t handle)
{
    const uint32_t index = static_cast<uint32_t>(handle);
    return index < kHandleSlots ? __atomic_load_n(&handles[index], __ATOMIC_ACQUIRE) : nullptr;
}

int32_t claimSlot(HANDLE file)
{
    for (uint32_t index = 0; index < kHandleSlots; ++index) {
        HANDLE expected = nullptr;
        if (__atomic_load_n(&handles[index], __ATOMIC_RELAXED) == nullptr &&
            __atomic_compare_exchange_n(&handles[index], &expected, file, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_RELAXED))
            return static_cast<int32_t>(index);
    }
    return -1;
}

int errnoOf(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK:
        return EINVAL;
    default:
        return EIO;
    }
}

bool startsWith(const wchar_t *text, const wchar_t *prefix)
{
    return wcsncmp(text, prefix, wcslen(prefix)) == 0;
}

// path as UTF-16, in memory the caller frees; null when path is not UTF-8
// or memory is short.
wchar_t *widePath(const char *path)
{
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, nullptr, 0);
    if (units <= 0)
        return nullptr;
    wchar_t *wide = static_cast<wchar_t *>(malloc(static_cast<size_t>(units) * sizeof(wchar_t)));
    if (wide == nullptr)
        return nullptr;
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, units) != units) {
        free(wide);
        return nullptr;
    }
    // Already in a namespace of its own: "\\?\" or a device ("\\.\").
    if (startsWith(wide, L"\\\\?\\") || startsWith(wide, L"\\\\.\\"))
        return wide;
    const DWORD fullUnits = GetFullPathNameW(wide, 0, nullptr, nullptr);
    // Fits MAX_PATH, its terminating NUL included: the usual form works.
    if (fullUnits == 0 || fullUnits <= MAX_PATH)
        return wide;

    wchar_t *resolved = static_cast<wchar_t *>(malloc(fullUnits * sizeof(wchar_t)));
    const DWORD got = resolved == nullptr ? 0 : GetFullPathNameW(wide, fullUnits, resolved, nullptr);
    free(wide);
    if (got == 0 || got >= fullUnits) {
        free(resolved);
        return nullptr;
    }
    // "\\?\C:\..." for a drive, "\\?\UNC\server\share\..." for a share.
    const bool share = startsWith(resolved, L"\\\\");
    const wchar_t *const prefix = share ? L"\\\\?\\UNC" : L"\\\\?\\";
    const wchar_t *const rest = share ? resolved + 1 : resolved;
    const size_t prefixUnits = wcslen(prefix);
    const size_t restUnits = wcslen(rest) + 1;
    wchar_t *full = static_cast<wchar_t *>(malloc((prefixUnits + restUnits) * sizeof(wchar_t)));
    if (full != nullptr) {
        memcpy(full, prefix, prefixUnits * sizeof(wchar_t));
        memcpy(full + prefixUnits, rest, restUnits * sizeof(wchar_t));
    }
    free(resolved);
    return full;
}

OVERLAPPED at(int64_t offset)
{
    OVERLAPPED overlapped;
    memset(&overlapped, 0, sizeof overlapped);
    overlapped.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
    overlapped.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    return overlapped;
}

int64_t readFrom(int32_t handle, void *buffer, size_t size, OVERLAPPED *overlapped)
{
    const HANDLE file = handleOf(handle);
    if (file == nullptr)
        return -1;
    DWORD got = 0;
    if (!ReadFile(file, buffer, static_cast<DWORD>(size), &got, overlapped)) {
        // A read at or past the end of file through an offset, or of a pipe
        // whose writer is gone.
        const DWORD error = GetLastError();
        return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return got;
}

int64_t writeTo(int32_t handle, const void *bytes, size_t size, OVERLAPPED *overlapped, int *error)
{
    const HANDLE file = handleOf(handle);
    if (file == nullptr) {
        *error = EBADF;
        return -1;
    }
    DWORD put = 0;
    if (!WriteFile(file, bytes, static_cast<DWORD>(size), &put, overlapped)) {
        // Refused for want of access: the handle was opened for reading,
        // which POSIX reports as a bad descriptor for writing.
        const DWORD failure = GetLastError();
        *error = failure == ERROR_ACCESS_DENIED ? EBADF : errnoOf(failure);
        return -1;
    }
    return put;
}

} // namespace

namespace kernel {

int32_t systemOpen(const char *path, bool forWriting)
{
    wchar_t *wide = widePath(path);
    if (wide == nullptr)
        return -1;
    // Shared as POSIX files are: others may read, write, rename or delete
    // the file meanwhile.
    const HANDLE file =
        CreateFileW(wide, forWriting ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    forWriting ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    free(wide);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    const int32_t handle = claimSlot(file);
    if (handle < 0)
        CloseHandle(file);
    return handle;
}

int systemClose(int32_t handle)
{
    const uint32_t index = static_cast<uint32_t>(handle);
    if (index >= kHandleSlots)
        return EBADF;
    // The slot is free again only once the HANDLE is closed: until then no
    // other open can be given this number.
    const HANDLE file = __atomic_load_n(&handles[index], __ATOMIC_ACQUIRE);
    if (file == nullptr)
        return EBADF;
    const bool closed = CloseHandle(file) != 0;
    const DWORD error = closed ? 0 : GetLastError();
    __atomic_store_n(&handles[index], static_cast<HANDLE>(nullptr), __ATOMIC_RELEASE);
    return closed ? 0 : errnoOf(error);
}

int64_t systemRead(int32_t handle, void *buffer, size_t size)
{
    return readFrom(handle, buffer, size, nullptr);
}

int64_t systemReadAt(int32_t handle, void *buffer, size_t size, int64_t offset)
{
    OVERLAPPED overlapped = at(offset);
    return readFrom(handle, buffer, size, &overlapped);
}

int64_t systemWrite(int32_t handle, const void *bytes, size_t size, int *error)
{
    return writeTo(handle, bytes, size, nullptr, error);
}

int64_t systemWriteAt(int32_t handle, const void *bytes, size_t size, int64_t offset, int *error)
{
    OVERLAPPED overlapped = at(offset);
    return writeTo(handle, bytes, size, &overlapped, error);
}

int64_t systemPosition(int32_t handle)
{
    const HANDLE file = handleOf(handle);
    // The file pointer of a pipe or a console means nothing.
    if (file == nullptr || GetFileType(file) != FILE_TYPE_DISK)
        return -1;
    LARGE_INTEGER position;
    LARGE_INTEGER none;
    none.QuadPart = 0;
    if (!SetFilePointerEx(file, none, &position, FILE_CURRENT))
        return -1;
    return position.QuadPart;
}

bool systemSetPosition(int32_t handle, int64_t offset)
{
    const HANDLE file = handleOf(handle);
    if (file == nullptr || GetFileType(file) != FILE_TYPE_DISK)
        return false;
    LARGE_INTEGER target;
    target.QuadPart = offset;
    return SetFilePointerEx(file, target, nullptr, FILE_BEGIN) != 0;
}

} // namespace kernel
