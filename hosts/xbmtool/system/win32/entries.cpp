// SPDX-License-Identifier: MIT
// Windows has no calls relative to a folder's handle in its own API: each
// entry is named by the folder's present full path (GetFinalPathNameByHandleW)
// and its name. A new file's permissions are those that its folder gives.
#include "system/entries.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "xbmhost/system/win32/text.h"

int createFileAt(int folderFd, const char *name)
{
    std::wstring path;
    if (!pathInFolder(folderFd, name, path))
        return -1;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        errno = errnoFromWindows(GetLastError());
        return -1;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
    if (fd < 0) {
        CloseHandle(file);
        DeleteFileW(path.c_str());
        errno = EMFILE;
    }
    return fd;
}

bool createFolderAt(int folderFd, const char *name)
{
    std::wstring path;
    if (!pathInFolder(folderFd, name, path))
        return false;
    if (CreateDirectoryW(path.c_str(), nullptr))
        return true;
    errno = errnoFromWindows(GetLastError());
    return false;
}

int openFileAt(int folderFd, const char *name)
{
    std::wstring path;
    if (!pathInFolder(folderFd, name, path))
        return -1;
    return _wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

bool removeAt(int folderFd, const char *name, bool isFolder)
{
    std::wstring path;
    if (!pathInFolder(folderFd, name, path))
        return false;
    if (isFolder ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str()))
        return true;
    errno = errnoFromWindows(GetLastError());
    return false;
}

bool enterFolder(int folderFd)
{
    std::wstring path;
    if (!pathInFolder(folderFd, "", path))
        return false;
    if (SetCurrentDirectoryW(path.c_str()))
        return true;
    errno = errnoFromWindows(GetLastError());
    return false;
}
