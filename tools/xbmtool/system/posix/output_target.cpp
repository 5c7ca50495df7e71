// SPDX-License-Identifier: MIT
#include "output/output_target.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "common/xbm_status.h"
#include "output/signal_cleanup.h"
#include "system/folders.h"

namespace {

constexpr size_t kCopyBuffer = 64 * 1024;
constexpr size_t kStreamBuffer = 64 * 1024;
constexpr mode_t kPermissionBits = 0777;

std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string lastComponent(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

mode_t currentUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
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
        target_.reset(fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3));
        if (!target_.valid()) {
            failure = systemFailure(name_, "cannot write", errno, FLT_ERR_OPEN);
            return false;
        }
        way_ = Way::Into;
        return true;
    }
    name_ = out;
    if (lastComponent(out).empty()) {
        failure = systemFailure(name_, "cannot open for writing", EISDIR, FLT_ERR_OPEN);
        return false;
    }
    target_.reset(openRetrying(out.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (target_.valid()) {
        if (fstat(target_.get(), &before_) != 0) {
            failure = systemFailure(name_, "cannot examine", errno, FLT_ERR_OPEN);
            return false;
        }
        if (!S_ISREG(before_.st_mode)) {
            way_ = Way::Into;
            return true;
        }
        // /dev/stdout and its like: the file a redirection opened, written
        // through the redirection's own descriptor so that its position and
        // appending hold.
        // (Started with standard output closed, the open may itself have got
        // descriptor 1.)
        struct stat standardOutput {};
        if (target_.get() != STDOUT_FILENO && fstat(STDOUT_FILENO, &standardOutput) == 0 &&
            standardOutput.st_dev == before_.st_dev && standardOutput.st_ino == before_.st_ino) {
            target_.reset(fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3));
            way_ = Way::Into;
            if (target_.valid())
                return true;
            failure = systemFailure(name_, "cannot write", errno, FLT_ERR_OPEN);
            return false;
        }
        existed_ = true;
        // Renaming over one name of several would split the links.
        way_ = before_.st_nlink == 1 && locateEntry() ? Way::Replace : Way::Rewrite;
        return true;
    }
    if (errno != ENOENT) {
        failure = systemFailure(name_, "cannot open for writing", errno, FLT_ERR_OPEN);
        return false;
    }
    struct stat link {};
    if (lstat(out.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        way_ = Way::CreateThroughLink;
        return true;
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

// Finds the folder entry of the file that target_ reached, through a link
// if OUT is one. It is used only if it is that very file: then the rename
// replaces exactly what the open was allowed to write.
bool OutputTarget::locateEntry()
{
    Descriptor folder;
    std::string entry;
    struct stat found {};
    const auto look = [&](const std::string &path) {
        folder.reset(openFolder(folderOf(path).c_str()));
        entry = lastComponent(path);
        return folder.valid() && fstatat(folder.get(), entry.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0;
    };
    if (!look(out_))
        return false;
    if (S_ISLNK(found.st_mode)) {
        char *real = realpath(out_.c_str(), nullptr);
        if (real == nullptr)
            return false;
        const std::string path = real;
        std::free(real);
        if (!look(path))
            return false;
    }
    if (!S_ISREG(found.st_mode) || found.st_dev != before_.st_dev || found.st_ino != before_.st_ino)
        return false;
    besideFolder_.reset(folder.release());
    entryName_ = entry;
    return true;
}

bool OutputTarget::openScratchFolder(Failure &failure)
{
    if (scratchFolder_.valid())
        return true;
    const char *tmpdir = std::getenv("TMPDIR");
    scratchPath_ = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
    scratchFolder_.reset(openFolder(scratchPath_.c_str()));
    if (!scratchFolder_.valid()) {
        failure =
            systemFailure(name_, "cannot use the temporary folder " + scratchPath_, errno, FLT_ERR_OPEN);
        return false;
    }
    return true;
}

// The permissions a replaced file ends up with: those of the file it
// replaces, less the bits that grant more than its content should, or what
// a new file gets under the umask.
void OutputTarget::keepAttributes(int fd) const
{
    if (!existed_) {
        fchmod(fd, 0666 & ~currentUmask());
        return;
    }
    // Ownership first: chown may clear mode bits. Only root may give a file
    // away; a member of the group may still set that.
    if (fchown(fd, before_.st_uid, before_.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), before_.st_gid) != 0) {
        // The file stays the tool's user's, as a new one would be.
    }
    fchmod(fd, before_.st_mode & kPermissionBits);
}

bool OutputTarget::makeTempBeside(Failure &failure)
{
    int error = 0;
    if (!tempFile_.makeFile(besideFolder_.get(), tempFd_, error)) {
        failure = systemFailure(name_, "cannot create a temporary file beside it", error, FLT_ERR_OPEN);
        return false;
    }
    keepAttributes(tempFd_.get());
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
        if (!existed_)
            return nullptr;
        way_ = Way::Rewrite;
    }
    if ((way_ == Way::Rewrite || way_ == Way::CreateThroughLink) && !makeTempInScratch(failure))
        return nullptr;
    // The stream takes the descriptor over, unless the output is to be read
    // back through it once the stream is closed: to be copied into OUT, or,
    // should the rename fail, into the file that it was to replace.
    Descriptor &written = way_ == Way::Into ? target_ : tempFd_;
    const bool readBack = way_ != Way::Into && (way_ != Way::Replace || existed_);
    Descriptor fd(readBack ? fcntl(written.get(), F_DUPFD_CLOEXEC, 3) : written.release());
    stream_ = fd.valid() ? fdopen(fd.get(), "wb") : nullptr;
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
    if (way_ == Way::Replace && !makeFolderIn(besideFolder_.get(), "beside it", failure)) {
        if (!existed_)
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
        result.reset(fcntl(tempFd_.get(), F_DUPFD_CLOEXEC, 3));
        if (result.valid() && lseek(result.get(), 0, SEEK_SET) == 0)
            return true;
    } else {
        result.reset(
            openat(privateFolderFd_.get(), namedFileName_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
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
    const char *fromName = tempFile_.name().c_str();
    if (named_) {
        // The writer made its file under the umask; a replaced file keeps
        // what it had.
        if (existed_) {
            Descriptor made(
                openat(privateFolderFd_.get(), namedFileName_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            if (made.valid())
                keepAttributes(made.get());
        }
        fromFolder = privateFolderFd_.get();
        fromName = namedFileName_.c_str();
    }
    if (renameat(fromFolder, fromName, besideFolder_.get(), entryName_.c_str()) == 0) {
        if (named_) {
            namedFile_.handOn();
            privateFolder_.remove();
        } else {
            tempFile_.handOn();
        }
        return true;
    }
    // A sticky folder, a mount point or a file of another file system may
    // refuse the rename; the file that the open reached can still be
    // written.
    if (existed_)
        return rewrite(failure);
    failure = systemFailure(name_, "cannot put the output in place", errno, FLT_ERR_WRITE);
    return false;
}

bool OutputTarget::rewrite(Failure &failure)
{
    // Held, so that an interrupt cannot leave the file half rewritten.
    InterruptsHeld held;
    if (ftruncate(target_.get(), 0) != 0 || lseek(target_.get(), 0, SEEK_SET) != 0) {
        failure = systemFailure(name_, "cannot rewrite", errno, FLT_ERR_WRITE);
        return false;
    }
    if (!copyInto(target_.get(), failure))
        return false;
    if ((before_.st_mode & (S_ISUID | S_ISGID | S_ISVTX)) != 0)
        fchmod(target_.get(), before_.st_mode & kPermissionBits);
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
    target_.reset(openRetrying(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666));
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
