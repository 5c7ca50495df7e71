// SPDX-License-Identifier: MIT
#include "system/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/folders.h"
#include "xbmhost/system/paths.h"

namespace {

constexpr mode_t kPermissionBits = 0777;

mode_t currentUmask()
{
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

} // namespace

std::string callErrorText(const CallError &error)
{
    return std::strerror(error.number);
}

OutOpened openOut(const std::string &out, Descriptor &target, OutFile &file, CallError &error)
{
    target.reset(openRetrying(out.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!target.valid()) {
        error.number = errno;
        return errno == ENOENT ? OutOpened::Missing : OutOpened::CannotOpen;
    }
    struct stat info {};
    if (fstat(target.get(), &info) != 0) {
        error.number = errno;
        return OutOpened::CannotExamine;
    }
    file.regular = S_ISREG(info.st_mode);
    // (Started with standard output closed, the open may itself have got
    // descriptor 1.)
    struct stat standardOutput {};
    file.standardOutput = file.regular && target.get() != STDOUT_FILENO &&
                          fstat(STDOUT_FILENO, &standardOutput) == 0 &&
                          standardOutput.st_dev == info.st_dev && standardOutput.st_ino == info.st_ino;
    file.links = static_cast<uint64_t>(info.st_nlink);
    file.device = static_cast<uint64_t>(info.st_dev);
    file.identity = static_cast<uint64_t>(info.st_ino);
    file.mode = static_cast<uint32_t>(info.st_mode);
    file.owner = static_cast<int64_t>(info.st_uid);
    file.group = static_cast<int64_t>(info.st_gid);
    return OutOpened::Opened;
}

bool isDanglingLink(const std::string &out)
{
    struct stat link {};
    return lstat(out.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
}

// Used only if it is the very file that the open reached: then the rename
// replaces exactly what the open was allowed to write.
bool locateOutEntry(const std::string &out, const OutFile &file, Descriptor &folder, std::string &entry)
{
    struct stat found {};
    const auto look = [&](const std::string &path) {
        folder.reset(openFolder(folderPart(path).c_str()));
        entry = lastComponent(path);
        return folder.valid() && fstatat(folder.get(), entry.c_str(), &found, AT_SYMLINK_NOFOLLOW) == 0;
    };
    if (!look(out))
        return false;
    if (S_ISLNK(found.st_mode)) {
        char *real = realpath(out.c_str(), nullptr);
        if (real == nullptr)
            return false;
        const std::string path = real;
        std::free(real);
        if (!look(path))
            return false;
    }
    return S_ISREG(found.st_mode) && static_cast<uint64_t>(found.st_dev) == file.device &&
           static_cast<uint64_t>(found.st_ino) == file.identity;
}

void keepAttributes(int fd, const OutFile &file, bool existed)
{
    if (!existed) {
        fchmod(fd, 0666 & ~currentUmask());
        return;
    }
    // Ownership first: chown may clear mode bits. Only root may give a file
    // away; a member of the group may still set that.
    const auto owner = static_cast<uid_t>(file.owner);
    const auto group = static_cast<gid_t>(file.group);
    if (fchown(fd, owner, group) != 0 && fchown(fd, static_cast<uid_t>(-1), group) != 0) {
        // The file stays the tool's user's, as a new one would be.
    }
    fchmod(fd, static_cast<mode_t>(file.mode) & kPermissionBits);
}

int createOut(const std::string &out)
{
    return openRetrying(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
}

bool truncateFile(int fd)
{
    return ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0;
}

bool replaceEntry(int fromFolder, const std::string &fromName, int toFolder, const std::string &toName, bool,
                  CallError &error)
{
    if (renameat(fromFolder, fromName.c_str(), toFolder, toName.c_str()) == 0)
        return true;
    error.number = errno;
    return false;
}
