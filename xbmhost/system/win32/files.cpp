// SPDX-License-Identifier: MIT
// Paths in UTF-8 opened as UTF-16 through the C runtime's wide calls, every
// file in binary mode.
#include "xbmhost/system/files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "xbmhost/system/win32/text.h"

namespace {

// What _wstat64 or _fstat64 found, when it found something.
bool described(int result, const struct _stat64 &info, FileLook &look)
{
    if (result != 0)
        return false;
    look.folder = (info.st_mode & _S_IFMT) == _S_IFDIR;
    look.regular = (info.st_mode & _S_IFMT) == _S_IFREG;
    look.bytes = look.regular ? static_cast<int64_t>(info.st_size) : 0;
    return true;
}

} // namespace

bool lookAtPath(const char *path, FileLook &look)
{
    std::wstring wide;
    struct _stat64 info {};
    // A path that is not valid UTF-8 ends here with errno set by wideFromUtf8, before the file
    // system is asked.
    return wideFromUtf8(path, wide) && described(_wstat64(wide.c_str(), &info), info, look);
}

bool lookAtDescriptor(int fd, FileLook &look)
{
    struct _stat64 info {};
    return described(_fstat64(fd, &info), info, look);
}

bool pathExists(const char *path)
{
    std::wstring wide;
    return wideFromUtf8(path, wide) && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int openForReading(const char *path)
{
    std::wstring wide;
    if (!wideFromUtf8(path, wide))
        return -1;
    // Without _O_BINARY the runtime could turn CR LF into LF and take Ctrl-Z for the end of the
    // file.
    return _wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

FILE *openStreamForReading(const char *path)
{
    std::wstring wide;
    if (!wideFromUtf8(path, wide))
        return nullptr;
    return _wfopen(wide.c_str(), L"rb");
}

int duplicateDescriptor(int fd)
{
    return _dup(fd);
}

void clearSystemError()
{
    errno = 0;
    // Both are cleared because lastSystemError reads both, and a stale value in either would pass
    // for the new failure's reason.
    SetLastError(0);
}

int lastSystemError()
{
    const DWORD error = GetLastError();
    // errno wins when both are set. The zero test has to come before errnoFromWindows, which would
    // turn 0 into EIO.
    return errno != 0 ? errno : error != 0 ? errnoFromWindows(error) : 0;
}

int64_t descriptorPosition(int fd)
{
    // _lseeki64 gives no defined result on a device that cannot seek, so pipes and terminals are
    // answered before it is called.
    if (GetFileType(handleOf(fd)) != FILE_TYPE_DISK)
        return -1;
    return _lseeki64(fd, 0, SEEK_CUR);
}

bool setDescriptorPosition(int fd, int64_t position)
{
    return _lseeki64(fd, position, SEEK_SET) == position;
}

FILE *streamOfDescriptor(int fd, const char *mode)
{
    return _fdopen(fd, mode);
}
