// SPDX-License-Identifier: MIT
// A folder is held as a C runtime descriptor of its handle, opened with
// backup semantics, which Windows requires for a folder, and with every
// sharing allowed, so that holding it stops nobody.
#include "system/folders.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "xbmhost/system/win32/text.h"

namespace {

int openFolderHandle(const std::wstring &path, DWORD extraFlags)
{
    const HANDLE folder = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | extraFlags, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        errno = errnoFromWindows(GetLastError());
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION facts{};
    int error = 0;
    if (!GetFileInformationByHandle(folder, &facts))
        error = errnoFromWindows(GetLastError());
    else if ((facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        error = ENOTDIR;
    else if ((facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && extraFlags != 0)
        error = ELOOP;
    const int fd = error == 0 ? _open_osfhandle(reinterpret_cast<intptr_t>(folder), _O_RDONLY) : -1;
    if (fd < 0) {
        CloseHandle(folder);
        errno = error != 0 ? error : EMFILE;
    }
    return fd;
}

} // namespace

int openFolder(const char *path)
{
    std::wstring wide;
    if (!wideFromUtf8(path, wide))
        return -1;
    return openFolderHandle(wide, 0);
}

int openFolderAt(int parentFd, const char *name)
{
    std::wstring path;
    if (!pathInFolder(parentFd, name, path))
        return -1;
    return openFolderHandle(path, FILE_FLAG_OPEN_REPARSE_POINT);
}
