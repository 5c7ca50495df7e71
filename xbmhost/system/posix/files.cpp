// SPDX-License-Identifier: MIT
#include "xbmhost/system/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "xbmhost/system/descriptor.h"

namespace {

// What stat or fstat found, when it found something.
bool described(int result, const struct stat &info, FileLook &look)
{
    if (result != 0)
        return false;
    look.folder = S_ISDIR(info.st_mode);
    look.regular = S_ISREG(info.st_mode);
    // A folder, pipe or device reports 0, since st_size is no content length there.
    look.bytes = look.regular ? static_cast<int64_t>(info.st_size) : 0;
    return true;
}

} // namespace

bool lookAtPath(const char *path, FileLook &look)
{
    struct stat info {};
    // info goes by reference, so described sees what stat filled in.
    return described(stat(path, &info), info, look);
}

bool lookAtDescriptor(int fd, FileLook &look)
{
    struct stat info {};
    return described(fstat(fd, &info), info, look);
}

bool pathExists(const char *path)
{
    // access follows links, so a link whose target is gone counts as absent.
    return access(path, F_OK) == 0;
}

int openForReading(const char *path)
{
    return openRetrying(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
}

FILE *openStreamForReading(const char *path)
{
    return std::fopen(path, "rb");
}

int duplicateDescriptor(int fd)
{
    // 3 is the lowest number fcntl may pick, so the copy cannot take the place of a standard
    // stream that happens to be closed.
    return fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

void clearSystemError()
{
    errno = 0;
}

int lastSystemError()
{
    return errno;
}

int64_t descriptorPosition(int fd)
{
    return static_cast<int64_t>(lseek(fd, 0, SEEK_CUR));
}

bool setDescriptorPosition(int fd, int64_t position)
{
    const off_t at = static_cast<off_t>(position);
    // The first test catches a position too large for a 32-bit off_t, which the cast would change.
    return at == position && lseek(fd, at, SEEK_SET) == at;
}

FILE *streamOfDescriptor(int fd, const char *mode)
{
    return fdopen(fd, mode);
}
