// SPDX-License-Identifier: MIT
#include "output/input_spool.h"

#include <cerrno>

#include "common/xbm_status.h"
#include "xbmhost/picture/image_limits.h"
#include "system/descriptor_path.h"
#include "xbmhost/system/files.h"
#include "system/folders.h"
#include "xbmhost/system/paths.h"

namespace {

// Gives the module an input it can open by path. XbmInput::open() hands over a regular file under
// its own name and sends standard input and other streams to spool(), which copies them to a
// temporary file; openCopy() sends even a regular file there, through a filter. On success path_
// and look_ describe what is to be opened, the copy or the file itself. The free functions stat an
// input and refuse what cannot be read, before any copying.
constexpr size_t kCopyBuffer = 64 * 1024;

InputLook lookOf(const FileLook &file)
{
    // A length of -1 marks anything but a regular file. seen can be true outright because callers
    // pass a FileLook only after its stat succeeded.
    return InputLook{true, file.folder, file.regular ? file.bytes : -1};
}

} // namespace

std::string inputName(const std::string &operand)
{
    return operand == "-" ? "standard input" : operand;
}

int64_t inputByteSize(const std::string &operand)
{
    FileLook info;
    if (operand == "-") {
        // Standard input may be partly read already, so the count runs from its position: 1000
        // bytes at position 200 leave 800. An unknown position, or one past the end, gives -1.
        const int64_t at = descriptorPosition(kStandardInput);
        if (!lookAtDescriptor(kStandardInput, info) || !info.regular || at < 0 || at > info.bytes)
            return -1;
        return info.bytes - at;
    }
    if (!lookAtPath(operand.c_str(), info) || !info.regular)
        return -1;
    return info.bytes;
}

InputLook lookAtInput(const std::string &path)
{
    FileLook info;
    // A failed stat gives seen as false, which checkXbmInputFile() lets through.
    return lookAtPath(path.c_str(), info) ? lookOf(info) : InputLook{};
}

bool checkXbmInputFile(const InputLook &look, const std::string &name, Failure &failure)
{
    if (!look.seen)
        return true; // the open that follows says why
    if (look.folder) {
        failure = systemFailure(name, "cannot open", EISDIR, FLT_ERR_OPEN);
        return false;
    }
    // A stream has no length to check yet; spool() counts its bytes as it copies.
    return look.regularBytes < 0 || checkXbmFileLength(name, look.regularBytes, failure);
}

bool XbmInput::open(const std::string &operand, Failure &failure)
{
    name_ = inputName(operand);
    if (operand == "-")
        return spool(kStandardInput, failure);
    const int fd = openForReading(operand.c_str());
    if (fd < 0) {
        failure = systemFailure(name_, "cannot open", errno, FLT_ERR_OPEN);
        return false;
    }
    Descriptor in(fd);
    FileLook info;
    if (!lookAtDescriptor(fd, info)) {
        failure = systemFailure(name_, "cannot open", errno, FLT_ERR_OPEN);
        return false;
    }
    // POSIX lets a folder be opened for reading, so the stat has to tell it apart.
    if (info.folder) {
        failure = systemFailure(name_, "cannot open", EISDIR, FLT_ERR_OPEN);
        return false;
    }
    if (info.regular) {
        path_ = operand;
        look_ = lookOf(info);
        return true;
    }
    return spool(fd, failure);
}

bool XbmInput::openCopy(const std::string &path, const std::string &name, const CopyFilter &filter,
                        Failure &failure)
{
    name_ = name;
    Descriptor in(openForReading(path.c_str()));
    if (!in.valid()) {
        failure = systemFailure(name_, "cannot open", errno, FLT_ERR_OPEN);
        return false;
    }
    return spool(in.get(), failure, &filter);
}

bool XbmInput::spool(int from, Failure &failure, const CopyFilter *filter)
{
    scratchPath_ = scratchFolderPath();
    scratchFolder_.reset(openReadableFolder(scratchPath_.c_str()));
    // errno is kept at once, before another call can change it; makeFile puts its own error here
    // if it is the step that fails.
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
        path_ = joinPath(scratchPath_, spoolEntry_.name());

    // A regular standard input says at once whether it is too long.
    const int64_t known = from == kStandardInput ? inputByteSize("-") : -1;
    if (known >= 0 && !checkXbmFileLength(name_, known, failure))
        return false;
    unsigned char buffer[kCopyBuffer];
    std::string filtered;
    int64_t copied = 0;
    for (;;) {
        const ssize_t got = readRetrying(from, buffer, sizeof buffer);
        if (got < 0) {
            failure = systemFailure(name_, "cannot read", errno, FLT_ERR_READ);
            return false;
        }
        if (got == 0) {
            // The length is that of the copy after filtering, not of the source.
            look_ = InputLook{true, false, copied};
            return true;
        }
        const unsigned char *bytes = buffer;
        size_t size = static_cast<size_t>(got);
        if (filter != nullptr) {
            // Emptied for each piece, so that a filter which appends does not have earlier bytes
            // written again.
            filtered.clear();
            (*filter)(buffer, size, filtered);
            bytes = reinterpret_cast<const unsigned char *>(filtered.data());
            size = filtered.size();
        }
        copied += static_cast<int64_t>(size);
        // Tested before the write, so the temporary file never grows past the limit, and on
        // filtered bytes, since those are what the module reads.
        if (copied > kXbmLongestFile)
            return checkXbmFileLength(name_, -1, failure);
        if (!writeAll(spool_.get(), bytes, size)) {
            failure = systemFailure(name_, "cannot copy it to a temporary file in " + scratchPath_, errno,
                                    FLT_ERR_WRITE);
            return false;
        }
    }
}
