// SPDX-License-Identifier: MIT
#include "xbmhost/system/win32/text.h"

#include <io.h>

#include <cerrno>
#include <memory>

// Carries text, errors and descriptors between the tool's UTF-8 and errno and the UTF-16, error
// codes and handles of Windows. Each conversion asks the system twice, first for the length and
// then for the text. pathInFolder draws on the others: it gets the folder's handle from its
// descriptor, asks for that handle's path, and adds the converted name.
bool wideFromUtf8(const std::string &text, std::wstring &wide)
{
    wide.clear();
    if (text.empty())
        return true;
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int bytes = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, nullptr, 0);
    // MB_ERR_INVALID_CHARS makes ill-formed UTF-8 fail with 0 here; otherwise it would be replaced
    // by U+FFFD and could name a different file.
    if (units <= 0) {
        errno = EILSEQ;
        return false;
    }
    wide.resize(static_cast<size_t>(units));
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, wide.data(), units) != units) {
        errno = EILSEQ;
        return false;
    }
    return true;
}

std::string utf8FromWide(const wchar_t *wide, size_t length)
{
    std::string text;
    // A UTF-16 unit takes at most 3 bytes of UTF-8 (a surrogate pair takes 4 for its two), so this
    // bound keeps the byte count within an int.
    if (length == 0 || length > static_cast<size_t>(INT_MAX) / 3)
        return text;
    const int units = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return text;
    text.resize(static_cast<size_t>(bytes));
    if (WideCharToMultiByte(CP_UTF8, 0, wide, units, text.data(), bytes, nullptr, nullptr) != bytes)
        text.clear();
    return text;
}

std::string systemMessage(DWORD error)
{
    wchar_t *words = nullptr;
    // The system allocates the buffer, hence LocalFree below. IGNORE_INSERTS leaves marks such as
    // %1 as they are, since no arguments are given for them.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                        nullptr, error, 0, reinterpret_cast<wchar_t *>(&words), 0, nullptr);
    if (length == 0 || words == nullptr)
        return "Windows error " + std::to_string(error);
    std::string text = utf8FromWide(words, length);
    LocalFree(words);
    // "Access is denied. " becomes "Access is denied"; a message of nothing but these characters
    // falls back to the number.
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' || text.back() == '.'))
        text.pop_back();
    return text.empty() ? "Windows error " + std::to_string(error) : text;
}

int errnoFromWindows(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    // A code without a case, 0 included, gives EIO, so the result is never 0.
    default:
        return EIO;
    }
}

HANDLE handleOf(int fd)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool pathInFolder(int folderFd, const std::string &name, std::wstring &path)
{
    const HANDLE folder = handleOf(folderFd);
    if (folder == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    const DWORD needed = GetFinalPathNameByHandleW(folder, nullptr, 0, flags);
    if (needed == 0) {
        errno = errnoFromWindows(GetLastError());
        return false;
    }
    std::wstring wideName;
    if (!wideFromUtf8(name, wideName))
        return false;
    path.assign(needed, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(folder, path.data(), needed, flags);
    // On success the length leaves out the closing null that needed counted, so it must be
    // smaller; a larger one means the path has grown since the first call.
    if (length == 0 || length >= needed) {
        errno = errnoFromWindows(GetLastError());
        return false;
    }
    path.resize(length);
    // The plain form, as a user would write it: "\\?\C:\x" as "C:\x",
    // "\\?\UNC\server\share" as "\\server\share".
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        path.erase(2, 6);
    else if (path.compare(0, 4, L"\\\\?\\") == 0 && path.size() >= 6 && path[5] == L':')
        path.erase(0, 4);
    // An empty name gives the folder itself. A root such as "C:\" already ends in '\' and gets no
    // second one.
    if (!wideName.empty()) {
        if (path.back() != L'\\')
            path += L'\\';
        path += wideName;
    }
    return true;
}
