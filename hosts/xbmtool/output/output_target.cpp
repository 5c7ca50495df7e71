// SPDX-License-Identifier: MIT
#include "output/output_target.h"

#include <cerrno>

#include "common/xbm_status.h"
#include "output/signal_cleanup.h"
#include "system/entries.h"
#include "xbmhost/system/files.h"
#include "system/folders.h"
#include "xbmhost/system/paths.h"

namespace {

constexpr size_t kCopyBuffer = 64 * 1024;
constexpr size_t kStreamBuffer = 64 * 1024;

Failure callFailure(const std::string &file, const std::string &what, const CallError &error, int32_t status)
{
    return Failure{file, what + ": " + callErrorText(error), status};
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
        return intoStandardOutput(failure);
    }
    name_ = out;
    if (lastComponent(out).empty()) {
        failure = systemFailure(name_, "cannot open for writing", EISDIR, FLT_ERR_OPEN);
        return false;
    }
    CallError error;
    switch (openOut(out, target_, file_, error)) {
    case OutOpened::CannotOpen:
        failure = callFailure(name_, "cannot open for writing", error, FLT_ERR_OPEN);
        return false;
    case OutOpened::CannotExamine:
        failure = callFailure(name_, "cannot examine", error, FLT_ERR_OPEN);
        return false;
    case OutOpened::Missing:
        if (isDanglingLink(out)) {
            way_ = Way::CreateThroughLink;
            return true;
        }
        way_ = Way::Replace;
        return openBeside(failure);
    case OutOpened::Opened:
        break;
    }
    if (!file_.regular) {
        way_ = Way::Into;
        return true;
    }
    // /dev/stdout and its like: the file a redirection opened, written
    // through the redirection's own descriptor so that its position and
    // appending hold.
    if (file_.standardOutput)
        return intoStandardOutput(failure);
    existed_ = true;
    // Renaming over one name of several would split the links.
    if (file_.links == 1 && locateOutEntry(out, file_, besideFolder_, entryName_)) {
        way_ = Way::Replace;
        return true;
    }
    besideFolder_.reset();
    if (target_.valid()) {
        way_ = Way::Rewrite;
        return true;
    }
    failure = systemFailure(name_, "cannot create a temporary file beside it", errno, FLT_ERR_OPEN);
    return false;
}

bool OutputTarget::intoStandardOutput(Failure &failure)
{
    way_ = Way::Into;
    target_.reset(duplicateDescriptor(kStandardOutput));
    if (target_.valid())
        return true;
    failure = systemFailure(name_, "cannot write", errno, FLT_ERR_OPEN);
    return false;
}

bool OutputTarget::openBeside(Failure &failure)
{
    besideFolder_.reset(openFolder(folderPart(out_).c_str()));
    if (!besideFolder_.valid()) {
        failure = systemFailure(name_, "cannot create a temporary file beside it", errno, FLT_ERR_OPEN);
        return false;
    }
    entryName_ = lastComponent(out_);
    return true;
}

// When OUT cannot be replaced, the file that the open reached can still be
// written, where the system keeps it open.
bool OutputTarget::canRewrite() const
{
    return existed_ && target_.valid();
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

bool OutputTarget::makeTempBeside(Failure &failure)
{
    int error = 0;
    if (!tempFile_.makeFile(besideFolder_.get(), tempFd_, error)) {
        failure = systemFailure(name_, "cannot create a temporary file beside it", error, FLT_ERR_OPEN);
        return false;
    }
    keepAttributes(tempFd_.get(), file_, existed_);
    return true;
}

bool OutputTarget::makeTempInScratch(Failure &failure)
{
    if (!openScratchFolder(failure))
        return false;
    int error = 0;
    if (!tempFile_.makeFile(scratchFolder_.get(), tempFd_, error)) {
        failure =
            systemFailure(name_, "cannot create a temporary file in " + scratchPath_, error, FLT_ERR_OPEN);
        return false;
    }
    // Reached through its descriptor only, it needs no cleaning up.
    tempFile_.remove();
    return true;
}

FILE *OutputTarget::startStream(Failure &failure)
{
    named_ = false;
    if (way_ == Way::Replace && !makeTempBeside(failure)) {
        if (!canRewrite())
            return nullptr;
        way_ = Way::Rewrite;
    }
    if ((way_ == Way::Rewrite || way_ == Way::CreateThroughLink) && !makeTempInScratch(failure))
        return nullptr;
    // The stream takes the descriptor over, unless the output is to be read
    // back through it once the stream is closed: to be copied into OUT, or,
    // should the rename fail, into the file that it was to replace.
    Descriptor &written = way_ == Way::Into ? target_ : tempFd_;
    const bool readBack = way_ != Way::Into && (way_ != Way::Replace || canRewrite());
    Descriptor fd(readBack ? duplicateDescriptor(written.get()) : written.release());
    stream_ = fd.valid() ? streamOfDescriptor(fd.get(), "wb") : nullptr;
    if (stream_ == nullptr) {
        failure = systemFailure(name_, "cannot write", errno, FLT_ERR_WRITE);
        return nullptr;
    }
    fd.release();
    // A buffer of its own spares the stream the look at its file that it
    // would take to size one. Full buffering, as a file or a pipe gets; a
    // terminal would have had line buffering, which only splits the image
    // into more writes.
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

int OutputTarget::startNamedFile(const std::string &fileName, Failure &failure)
{
    named_ = true;
    namedFileName_ = fileName;
    // Beside OUT when it is to be renamed there; else (a device, standard
    // output, a file to be rewritten) under the temporary folder, to be
    // copied into it.
    if (way_ == Way::Replace && !makeFolderIn(besideFolder_.get(), "beside it", failure)) {
        if (!canRewrite())
            return -1;
        privateFolderFd_.reset();
        privateFolder_.remove();
        way_ = Way::Rewrite;
    }
    if (way_ != Way::Replace) {
        if (!openScratchFolder(failure))
            return -1;
        if (!makeFolderIn(scratchFolder_.get(), ("in " + scratchPath_).c_str(), failure))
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

bool OutputTarget::openResult(Descriptor &result, Failure &failure) const
{
    if (!named_) {
        result.reset(duplicateDescriptor(tempFd_.get()));
        if (result.valid() && setDescriptorPosition(result.get(), 0))
            return true;
    } else {
        result.reset(openFileAt(privateFolderFd_.get(), namedFileName_.c_str()));
        if (result.valid())
            return true;
    }
    failure = systemFailure(name_, "cannot read back the finished output", errno, FLT_ERR_READ);
    return false;
}

bool OutputTarget::copyInto(int fd, Failure &failure) const
{
    Descriptor result;
    if (!openResult(result, failure))
        return false;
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

bool OutputTarget::replace(Failure &failure)
{
    int fromFolder = besideFolder_.get();
    std::string fromName = tempFile_.name();
    if (named_) {
        // The writer made its file under the umask; a replaced file keeps
        // what it had.
        if (existed_) {
            Descriptor made(openFileAt(privateFolderFd_.get(), namedFileName_.c_str()));
            if (made.valid())
                keepAttributes(made.get(), file_, existed_);
        }
        fromFolder = privateFolderFd_.get();
        fromName = namedFileName_;
    }
    CallError error;
    {
        // Held, so that an interrupt finds the output either still under
        // its temporary name, and removes it, or in place, and leaves it.
        InterruptsHeld held;
        if (replaceEntry(fromFolder, fromName, besideFolder_.get(), entryName_, existed_, error)) {
            if (named_) {
                namedFile_.handOn();
                privateFolderFd_.reset();
                privateFolder_.remove();
            } else {
                tempFile_.handOn();
            }
            return true;
        }
    }
    // A sticky folder, a mount point or a file of another file system may
    // refuse the rename; the file that the open reached can still be
    // written.
    if (canRewrite())
        return rewrite(failure);
    failure = callFailure(name_, "cannot put the output in place", error, FLT_ERR_WRITE);
    return false;
}

bool OutputTarget::rewrite(Failure &failure)
{
    // Held, so that an interrupt cannot leave the file half rewritten.
    InterruptsHeld held;
    if (!truncateFile(target_.get())) {
        failure = systemFailure(name_, "cannot rewrite", errno, FLT_ERR_WRITE);
        return false;
    }
    if (!copyInto(target_.get(), failure))
        return false;
    // Writing may have cleared setuid and setgid; the file ends with the
    // permissions a replacement would have had.
    keepAttributes(target_.get(), file_, existed_);
    return closeTarget(failure);
}

// Some file systems and devices report a lost write only at close.
bool OutputTarget::closeTarget(Failure &failure)
{
    if (target_.close())
        return true;
    failure = systemFailure(name_, "cannot write the output", errno, FLT_ERR_WRITE);
    return false;
}

bool OutputTarget::createThroughLink(Failure &failure)
{
    InterruptsHeld held;
    target_.reset(createOut(out_));
    if (!target_.valid()) {
        failure = systemFailure(name_, "cannot open for writing", errno, FLT_ERR_OPEN);
        return false;
    }
    if (!copyInto(target_.get(), failure))
        return false;
    return closeTarget(failure);
}

bool OutputTarget::commit(Failure &failure)
{
    if (stream_ != nullptr && !closeStream(failure))
        return false;
    switch (way_) {
    case Way::Into:
        return (!named_ || copyInto(target_.get(), failure)) && closeTarget(failure);
    case Way::Replace:
        return replace(failure);
    case Way::Rewrite:
        return rewrite(failure);
    case Way::CreateThroughLink:
        return createThroughLink(failure);
    }
    return false;
}
