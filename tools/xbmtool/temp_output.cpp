/*
 * Writes output under a private name in OUT's own folder and renames it onto OUT at commit; until
 * then the destructors delete whatever was made. A caller runs create, writes, then commit, either
 * through TempFile's stream or, for TempFolder, by having a writer create the file inside the
 * folder, which WorkingFolder can make current meanwhile. Stored paths stay relative when OUT is,
 * so commit and the destructors of the temporaries must run in the working folder that create ran
 * in, after any WorkingFolder has gone back.
 */
#include "temp_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/xbm_status.h"

namespace {

std::string folderOf(const std::string &out)
{
    // "a.xbm" gives ".", "/a.xbm" gives "/" and "d/a.xbm" gives "d", so adding "/" and a name
    // always yields a usable path.
    const size_t slash = out.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : out.substr(0, slash);
}

// "DIR/.NAME.xbmtool-XXXXXX": hidden, beside OUT, on the same file system so
// that the final rename is atomic.
std::vector<char> privateTemplate(const std::string &out)
{
    const std::string text = folderOf(out) + "/." + lastComponent(out) + ".xbmtool-XXXXXX";
    // The extra one keeps the terminating null, and the vector is writable because mkstemp and
    // mkdtemp replace the X's in place.
    return std::vector<char>(text.c_str(), text.c_str() + text.size() + 1);
}

// The permissions OUT ends up with: those of the file it replaces, or what a
// new file gets under the current umask.
mode_t finalMode(const std::string &out)
{
    struct stat existing;
    if (stat(out.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    // The umask can be read only by setting it, so the old value goes straight back. With 022, a
    // new file gets 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

bool refuseFolderName(const std::string &out, Failure &failure)
{
    if (!lastComponent(out).empty())
        return false;
    failure = Failure{out, "the output names a folder, not a file", FLT_ERR_OPEN};
    return true;
}

Failure systemFailure(const std::string &file, const char *what, int error, int32_t status)
{
    return Failure{file, std::string(what) + ": " + std::strerror(error), status};
}

} // namespace

std::string lastComponent(const std::string &out)
{
    const size_t slash = out.rfind('/');
    return slash == std::string::npos ? out : out.substr(slash + 1);
}

TempFile::~TempFile()
{
    if (stream_ != nullptr)
        std::fclose(stream_);
    if (!path_.empty())
        unlink(path_.c_str());
}

bool TempFile::create(const std::string &out, Failure &failure)
{
    if (refuseFolderName(out, failure))
        return false;
    std::vector<char> name = privateTemplate(out);
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        failure = systemFailure(out, "cannot create a temporary file beside it", errno, FLT_ERR_OPEN);
        return false;
    }
    out_ = out;
    // Set before fdopen, so that if it fails the destructor still removes the file.
    path_ = name.data();
    // mkstemp creates the file for its owner alone; fchmod is not subject to the umask.
    fchmod(fd, finalMode(out));
    stream_ = fdopen(fd, "wb");
    if (stream_ == nullptr) {
        failure = systemFailure(out, "cannot write a temporary file beside it", errno, FLT_ERR_WRITE);
        close(fd);
        return false;
    }
    return true;
}

bool TempFile::commit(Failure &failure)
{
    const bool written = std::fflush(stream_) == 0 && !std::ferror(stream_);
    // Kept because fclose, which runs even after a failed flush, can change errno.
    const int error = errno;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed) {
        failure = systemFailure(out_, "cannot write the output", written ? errno : error, FLT_ERR_WRITE);
        return false;
    }
    if (rename(path_.c_str(), out_.c_str()) != 0) {
        failure = systemFailure(out_, "cannot put the output in place", errno, FLT_ERR_WRITE);
        return false;
    }
    // The temporary name no longer exists; an empty path tells the destructor to remove nothing.
    path_.clear();
    return true;
}

TempFolder::~TempFolder()
{
    if (folder_.empty())
        return;
    unlink(file_.c_str());
    rmdir(folder_.c_str());
}

bool TempFolder::create(const std::string &out, Failure &failure)
{
    if (refuseFolderName(out, failure))
        return false;
    std::vector<char> name = privateTemplate(out);
    if (mkdtemp(name.data()) == nullptr) {
        failure = systemFailure(out, "cannot create a temporary folder beside it", errno, FLT_ERR_OPEN);
        return false;
    }
    out_ = out;
    folder_ = name.data();
    name_ = lastComponent(out);
    file_ = folder_ + "/" + name_;
    return true;
}

bool TempFolder::commit(Failure &failure)
{
    chmod(file_.c_str(), finalMode(out_));
    if (rename(file_.c_str(), out_.c_str()) != 0) {
        failure = systemFailure(out_, "cannot put the output in place", errno, FLT_ERR_WRITE);
        return false;
    }
    // The rename has moved out the file, and rmdir removes only an empty folder.
    rmdir(folder_.c_str());
    folder_.clear();
    return true;
}

WorkingFolder::~WorkingFolder()
{
    if (previous_ < 0)
        return;
    // Carrying on elsewhere would put the output in the wrong place.
    if (fchdir(previous_) != 0)
        std::abort();
    close(previous_);
}

bool WorkingFolder::enter(const std::string &folder, const std::string &out, Failure &failure)
{
    previous_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (previous_ < 0) {
        failure = systemFailure(out, "cannot note the working folder", errno, FLT_ERR_OPEN);
        return false;
    }
    if (chdir(folder.c_str()) != 0) {
        failure = systemFailure(out, "cannot enter the temporary folder beside it", errno, FLT_ERR_OPEN);
        close(previous_);
        // Back to -1, or the destructor would use a closed descriptor.
        previous_ = -1;
        return false;
    }
    return true;
}
