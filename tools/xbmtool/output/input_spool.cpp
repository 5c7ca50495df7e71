// SPDX-License-Identifier: MIT
#include "output/input_spool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/xbm_status.h"
#include "images/image_limits.h"
#include "system/descriptor_path.h"

namespace {

// Turns an input operand into a path that can be opened by name, and measures inputs so that
// over-long ones are refused early. A regular file is used under its own name. Standard input, and
// whatever else is neither a regular file nor a folder, is first copied to a temporary file.
// Either way a successful open leaves the path and an InputLook with the byte count, where -1
// stands for a length not known beforehand.
constexpr size_t kCopyBuffer = 64 * 1024;

InputLook lookOf(const struct stat &info)
{
    return InputLook{true, S_ISDIR(info.st_mode),
                     S_ISREG(info.st_mode) ? static_cast<int64_t>(info.st_size) : -1};
}

} // namespace

std::string inputName(const std::string &operand)
{
    return operand == "-" ? "standard input" : operand;
}

// Counts what is still to be read: a redirected file of 1000 bytes already positioned at 200 gives
// 800. A pipe fails the regular-file test and gives -1, as does a position past the end.
int64_t inputByteSize(const std::string &operand)
{
    struct stat info {};
    if (operand == "-") {
        const off_t at = lseek(STDIN_FILENO, 0, SEEK_CUR);
        if (fstat(STDIN_FILENO, &info) != 0 || !S_ISREG(info.st_mode) || at < 0 || at > info.st_size)
            return -1;
        return static_cast<int64_t>(info.st_size - at);
    }
    if (stat(operand.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<int64_t>(info.st_size);
}

InputLook lookAtInput(const std::string &path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? lookOf(info) : InputLook{};
}

// True means only that nothing speaks against the input yet: an unseen path and an unknown length
// both pass.
bool checkXbmInputFile(const InputLook &look, const std::string &name, Failure &failure)
{
    if (!look.seen)
        return true; // the open that follows says why
    if (look.folder) {
        failure = systemFailure(name, "cannot open", EISDIR, FLT_ERR_OPEN);
        return false;
    }
    return look.regularBytes < 0 || checkXbmFileLength(name, look.regularBytes, failure);
}

bool XbmInput::open(const std::string &operand, Failure &failure)
{
    name_ = inputName(operand);
    if (operand == "-")
        return spool(STDIN_FILENO, failure);
    const int fd = openRetrying(operand.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        failure = systemFailure(name_, "cannot open", errno, FLT_ERR_OPEN);
        return false;
    }
    // Owns the descriptor through every return below; spool only reads from it, and standard input
    // is never wrapped this way.
    Descriptor in(fd);
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        failure = systemFailure(name_, "cannot open", errno, FLT_ERR_OPEN);
        return false;
    }
    // Opening a folder read-only succeeds on POSIX, so it has to be turned away here.
    if (S_ISDIR(info.st_mode)) {
        failure = systemFailure(name_, "cannot open", EISDIR, FLT_ERR_OPEN);
        return false;
    }
    if (S_ISREG(info.st_mode)) {
        path_ = operand;
        look_ = lookOf(info);
        return true;
    }
    return spool(fd, failure);
}

bool XbmInput::spool(int from, Failure &failure)
{
    const char *tmpdir = std::getenv("TMPDIR");
    scratchPath_ = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    scratchFolder_.reset(::open(scratchPath_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Saved at once for the case where the folder did not open: makeFile is then skipped and
    // cannot set the error itself.
    int error = errno;
    if (!scratchFolder_.valid() || !spoolEntry_.makeFile(scratchFolder_.get(), spool_, error)) {
        failure = systemFailure(name_, "cannot create a temporary file in " + scratchPath_ + " to copy it to",
                                error, FLT_ERR_OPEN);
        return false;
    }
    // Where the system has no name for the descriptor, the copy keeps its
    // own for the run, and goes when the object does or when an interrupt
    // ends the run, like any other temporary.
    if (pathOfDescriptor(spool_.get(), path_))
        spoolEntry_.remove();
    else
        path_ = scratchPath_ + "/" + spoolEntry_.name();

    // A regular standard input says at once whether it is too long.
    const int64_t known = from == STDIN_FILENO ? inputByteSize("-") : -1;
    if (known >= 0 && !checkXbmFileLength(name_, known, failure))
        return false;
    unsigned char buffer[kCopyBuffer];
    int64_t copied = 0;
    for (;;) {
        const ssize_t got = readRetrying(from, buffer, sizeof buffer);
        if (got < 0) {
            failure = systemFailure(name_, "cannot read", errno, FLT_ERR_READ);
            return false;
        }
        if (got == 0) {
            // The copy is described as a regular file of the bytes counted, so its length is known
            // from here on.
            look_ = InputLook{true, false, copied};
            return true;
        }
        copied += got;
        // Tested before the write, so the copy never grows past the limit. Reading stops here with
        // the full length still unknown, hence -1.
        if (copied > kXbmLongestFile)
            return checkXbmFileLength(name_, -1, failure);
        if (!writeAll(spool_.get(), buffer, static_cast<size_t>(got))) {
            failure = systemFailure(name_, "cannot copy it to a temporary file in " + scratchPath_, errno,
                                    FLT_ERR_WRITE);
            return false;
        }
    }
}
