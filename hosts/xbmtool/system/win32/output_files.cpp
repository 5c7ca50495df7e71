// SPDX-License-Identifier: MIT
// OUT on Windows, as copy, move and cmd's redirection treat it: a disk file
// is replaced by a move (MoveFileExW, which replaces and writes through)
// keeping its attributes; a read-only one is refused; a folder is refused;
// a file that another program holds open without sharing is refused with
// the system's reason; a device (NUL, CON, COM1, a pipe) is written into.
#include "system/output_files.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "system/folders.h"
#include "xbmhost/system/paths.h"
#include "xbmhost/system/win32/text.h"

namespace {

// What a replacement takes over from the file it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

bool readOnly(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

} // namespace

std::string callErrorText(const CallError &error)
{
    return error.native != 0 ? systemMessage(error.native) : std::strerror(error.number);
}

OutOpened openOut(const std::string &out, Descriptor &target, OutFile &file, CallError &error)
{
    std::wstring wide;
    if (!wideFromUtf8(out, wide)) {
        error.number = errno;
        return OutOpened::CannotOpen;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        error.number = EISDIR;
        return OutOpened::CannotOpen;
    }
    // Windows refuses to write a read-only file; not every system that
    // offers its calls does, so the tool looks for itself.
    if (readOnly(attributes)) {
        error.native = ERROR_ACCESS_DENIED;
        return OutOpened::CannotOpen;
    }
    // The system says whether it may be written: its permissions, and
    // another program's open without sharing.
    const HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error.native = GetLastError();
        return error.native == ERROR_FILE_NOT_FOUND ? OutOpened::Missing : OutOpened::CannotOpen;
    }
    if (GetFileType(handle) == FILE_TYPE_DISK) {
        // Not kept: a disk file is replaced by a move.
        CloseHandle(handle);
        file.regular = true;
        return OutOpened::Opened;
    }
    target.reset(_open_osfhandle(reinterpret_cast<intptr_t>(handle), 0));
    if (!target.valid()) {
        CloseHandle(handle);
        error.number = EMFILE;
        return OutOpened::CannotOpen;
    }
    return OutOpened::Opened;
}

// Windows tells no such case apart: the move replaces the entry OUT names.
bool isDanglingLink(const std::string &)
{
    return false;
}

bool locateOutEntry(const std::string &out, const OutFile &, Descriptor &folder, std::string &entry)
{
    folder.reset(openFolder(folderPart(out).c_str()));
    entry = lastComponent(out);
    return folder.valid();
}

void keepAttributes(int, const OutFile &, bool) {}

int createOut(const std::string &out)
{
    return openRetrying(out.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC, _S_IREAD | _S_IWRITE);
}

bool truncateFile(int fd)
{
    return _chsize_s(fd, 0) == 0 && _lseeki64(fd, 0, SEEK_SET) == 0;
}

bool replaceEntry(int fromFolder, const std::string &fromName, int toFolder, const std::string &toName,
                  bool existed, CallError &error)
{
    std::wstring from;
    std::wstring to;
    if (!pathInFolder(fromFolder, fromName, from) || !pathInFolder(toFolder, toName, to)) {
        error.number = errno;
        return false;
    }
    // Looked at again now: the attributes that the file has when it is
    // replaced are the ones it keeps.
    const DWORD attributes = existed ? GetFileAttributesW(to.c_str()) : INVALID_FILE_ATTRIBUTES;
    if (readOnly(attributes)) {
        error.native = ERROR_ACCESS_DENIED;
        return false;
    }
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error.native = GetLastError();
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKeptAttributes) != 0)
        SetFileAttributesW(to.c_str(), attributes & kKeptAttributes);
    return true;
}
