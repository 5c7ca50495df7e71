// SPDX-License-Identifier: MIT
// Where a command's output goes on Windows, as copy, move and cmd's
// redirection treat OUT:
// - missing, or a regular file: the output is made under a temporary name
//   beside it and moved onto it only when complete (MoveFileExW, which
//   replaces and writes through), the replaced file's attributes kept;
// - a read-only file is refused and kept, whether or not the system would
//   stop the write itself;
// - a device (NUL, CON, COM1, a pipe) and standard output are written into
//   as they are;
// - a folder is refused;
// - a file that another program holds open without sharing is refused with
//   the system's reason.
// Until commit, a failure or an interrupt leaves OUT as it was and removes
// every temporary.
#include "output/output_target.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "common/xbm_status.h"
#include "output/signal_cleanup.h"
#include "system/files.h"
#include "system/folders.h"
#include "system/paths.h"
#include "system/win32/text.h"

namespace {

constexpr size_t kCopyBuffer = 64 * 1024;
constexpr size_t kStreamBuffer = 64 * 1024;
// What a replacement takes over from the file it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::string folderOf(const std::string &path)
{
    const size_t slash = lastSeparator(path);
    if (slash == std::string::npos)
        return ".";
    if (slash == 0 || path[slash] == ':' || (slash == 2 && path[1] == ':'))
        return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::string lastComponent(const std::string &path)
{
    const size_t slash = lastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Failure windowsFailure(const std::string &file, const std::string &what, DWORD error, int32_t status)
{
    return Failure{file, what + ": " + systemMessage(error), status};
}

} // namespace

OutputTarget::~OutputTarget()
{
    if (stream_ != nullptr)
        std::fclose(stream_);
}

std::string OutputTarget::fileName() const
{
    return lastComponent(out_);
}

bool OutputTarget::open(const std::string &out, Failure &failure)
{
    out_ = out;
    if (out == "-") {
        name_ = "standard output";
        target_.reset(duplicateDescriptor(kStandardOutput));
        if (!target_.valid()) {
            failure = systemFailure(name_, "cannot write", errno, FLT_ERR_OPEN);
            return false;
        }
        way_ = Way::Into;
        return true;
    }
    name_ = out;
    std::wstring wide;
    if (lastComponent(out).empty()) {
        failure = systemFailure(name_, "cannot open for writing", EISDIR, FLT_ERR_OPEN);
        return false;
    }
    if (!wideFromUtf8(out, wide)) {
        failure = systemFailure(name_, "cannot open for writing", errno, FLT_ERR_OPEN);
        return false;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        failure = systemFailure(name_, "cannot open for writing", EISDIR, FLT_ERR_OPEN);
        return false;
    }
    // Windows refuses to write a read-only file; not every system that
    // offers its calls does, so the tool looks for itself.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        failure = windowsFailure(name_, "cannot open for writing", ERROR_ACCESS_DENIED, FLT_ERR_OPEN);
        return false;
    }
    // Opened as a redirection would open it, without truncating it, so that
    // the system says whether it may be written: its permissions, and
    // another program's open without sharing.
    const HANDLE file =
        CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) {
            failure = windowsFailure(name_, "cannot open for writing", error, FLT_ERR_OPEN);
            return false;
        }
        existed_ = false;
    } else if (GetFileType(file) != FILE_TYPE_DISK) {
        target_.reset(_open_osfhandle(reinterpret_cast<intptr_t>(file), 0));
        if (!target_.valid()) {
            CloseHandle(file);
            failure = systemFailure(name_, "cannot open for writing", EMFILE, FLT_ERR_OPEN);
            return false;
        }
        way_ = Way::Into;
        return true;
    } else {
        CloseHandle(file);
        existed_ = true;
    }
    way_ = Way::Replace;
    besideFolder_.reset(openFolder(folderOf(out).c_str()));
    if (!besideFolder_.valid()) {
        failure = systemFailure(name_, "cannot create a temporary file beside it", errno, FLT_ERR_OPEN);
        return false;
    }
    entryName_ = lastComponent(out);
    return true;
}

bool OutputTarget::makeTempBeside(Failure &failure)
{
    int error = 0;
    if (!tempFile_.makeFile(besideFolder_.get(), tempFd_, error)) {
        failure = systemFailure(name_, "cannot create a temporary file beside it", error, FLT_ERR_OPEN);
        return false;
    }
    return true;
}

FILE *OutputTarget::startStream(Failure &failure)
{
    named_ = false;
    if (way_ == Way::Replace && !makeTempBeside(failure))
        return nullptr;
    Descriptor fd(way_ == Way::Into ? target_.release() : tempFd_.release());
    stream_ = fd.valid() ? _fdopen(fd.get(), "wb") : nullptr;
    if (stream_ == nullptr) {
        failure = systemFailure(name_, "cannot write", errno, FLT_ERR_WRITE);
        return nullptr;
    }
    fd.release();
    streamBuffer_ = std::make_unique_for_overwrite<char[]>(kStreamBuffer);
    setvbuf(stream_, streamBuffer_.get(), _IOFBF, kStreamBuffer);
    return stream_;
}

bool OutputTarget::makeFolderIn(int parentFd, const char *where, Failure &failure)
{
    int error = 0;
    if (!privateFolder_.makeFolder(parentFd, error)) {
        failure = systemFailure(name_, std::string("cannot create a temporary folder ") + where, error,
                                FLT_ERR_OPEN);
        return false;
    }
    privateFolderFd_.reset(openFolderAt(parentFd, privateFolder_.name().c_str()));
    if (!privateFolderFd_.valid() || !namedFile_.expectFile(privateFolderFd_.get(), namedFileName_, error)) {
        failure = systemFailure(name_, std::string("cannot use a temporary folder ") + where,
                                privateFolderFd_.valid() ? error : errno, FLT_ERR_OPEN);
        return false;
    }
    return true;
}

bool OutputTarget::openScratchFolder(Failure &failure)
{
    if (scratchFolder_.valid())
        return true;
    scratchPath_ = scratchFolderPath();
    scratchFolder_.reset(openFolder(scratchPath_.c_str()));
    if (!scratchFolder_.valid()) {
        failure =
            systemFailure(name_, "cannot use the temporary folder " + scratchPath_, errno, FLT_ERR_OPEN);
        return false;
    }
    return true;
}

int OutputTarget::startNamedFile(const std::string &fileName, Failure &failure)
{
    named_ = true;
    namedFileName_ = fileName;
    // Beside OUT when it is to be moved there; else (a device, standard
    // output) under the temporary folder, to be copied into it.
    if (way_ == Way::Replace) {
        if (!makeFolderIn(besideFolder_.get(), "beside it", failure))
            return -1;
    } else if (!openScratchFolder(failure) ||
               !makeFolderIn(scratchFolder_.get(), ("in " + scratchPath_).c_str(), failure)) {
        return -1;
    }
    return privateFolderFd_.get();
}

bool OutputTarget::closeStream(Failure &failure)
{
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    const int error = errno;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed) {
        failure = systemFailure(name_, "cannot write the output", written ? errno : error, FLT_ERR_WRITE);
        return false;
    }
    return true;
}

bool OutputTarget::copyInto(int fd, Failure &failure) const
{
    std::wstring path;
    Descriptor result;
    if (pathInFolder(privateFolderFd_.get(), namedFileName_, path))
        result.reset(_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
    if (!result.valid()) {
        failure = systemFailure(name_, "cannot read back the finished output", errno, FLT_ERR_READ);
        return false;
    }
    unsigned char buffer[kCopyBuffer];
    for (;;) {
        const ssize_t got = readRetrying(result.get(), buffer, sizeof buffer);
        if (got < 0) {
            failure = systemFailure(name_, "cannot read back the finished output", errno, FLT_ERR_READ);
            return false;
        }
        if (got == 0)
            return true;
        if (!writeAll(fd, buffer, static_cast<size_t>(got))) {
            failure = systemFailure(name_, "cannot write the output", errno, FLT_ERR_WRITE);
            return false;
        }
    }
}

bool OutputTarget::closeTarget(Failure &failure)
{
    if (target_.close())
        return true;
    failure = systemFailure(name_, "cannot write the output", errno, FLT_ERR_WRITE);
    return false;
}

bool OutputTarget::replace(Failure &failure)
{
    std::wstring from;
    std::wstring to;
    const bool named = named_ ? pathInFolder(privateFolderFd_.get(), namedFileName_, from)
                              : pathInFolder(besideFolder_.get(), tempFile_.name(), from);
    if (!named || !pathInFolder(besideFolder_.get(), entryName_, to)) {
        failure = systemFailure(name_, "cannot put the output in place", errno, FLT_ERR_WRITE);
        return false;
    }
    // Looked at again now: the attributes that the file has when it is
    // replaced are the ones it keeps.
    const DWORD attributes = existed_ ? GetFileAttributesW(to.c_str()) : INVALID_FILE_ATTRIBUTES;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        failure = windowsFailure(name_, "cannot put the output in place", ERROR_ACCESS_DENIED, FLT_ERR_WRITE);
        return false;
    }
    {
        InterruptsHeld held;
        if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            failure = windowsFailure(name_, "cannot put the output in place", GetLastError(), FLT_ERR_WRITE);
            return false;
        }
        if (named_) {
            namedFile_.handOn();
            privateFolderFd_.reset();
            privateFolder_.remove();
        } else {
            tempFile_.handOn();
        }
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kKeptAttributes) != 0)
        SetFileAttributesW(to.c_str(), attributes & kKeptAttributes);
    return true;
}

bool OutputTarget::commit(Failure &failure)
{
    if (stream_ != nullptr && !closeStream(failure))
        return false;
    if (way_ == Way::Replace)
        return replace(failure);
    return (!named_ || copyInto(target_.get(), failure)) && closeTarget(failure);
}
