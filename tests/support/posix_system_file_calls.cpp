// SPDX-License-Identifier: MIT
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "system_file_calls.h"

namespace systemfiles {

// Changes files and descriptors directly through POSIX calls, beside the host kernel that the
// tests exercise. Failures come back as false, with the strerror text where the caller can receive
// a reason. A Pipe is a FIFO whose single descriptor can both read and write from the constructor
// on, so connect has nothing left to do and put can write at once.
bool writeSparse(const std::string &path, int64_t offset, const std::string &bytes, int64_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // ftruncate runs only after a complete pwrite. It extends the file past the bytes written, or
    // cuts it when size is less than their end.
    const bool written = pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                             static_cast<ssize_t>(bytes.size()) &&
                         ftruncate(fd, static_cast<off_t>(size)) == 0;
    close(fd);
    return written;
}

bool moveHandleOffset(int32_t handle, int64_t offset, std::string &whyNot)
{
    // The POSIX kernel's handle is the descriptor.
    if (lseek(handle, static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(offset)) {
        whyNot = strerror(errno);
        return false;
    }
    return true;
}

Pipe::Pipe(const std::string &folder)
{
    const std::string path = folder + "/fifo";
    if (mkfifo(path.c_str(), 0600) != 0) {
        whyNot_ = std::string("mkfifo: ") + strerror(errno);
        return;
    }
    // Opened for both ends here first, so that the kernel's open for
    // reading does not wait for a writer.
    const int ends = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (ends < 0) {
        whyNot_ = std::string("open: ") + strerror(errno);
        return;
    }
    // Both are set last, so on each failure above path_ stays empty and end_ stays -1.
    end_ = ends;
    path_ = path;
}

Pipe::~Pipe()
{
    if (end_ >= 0)
        close(static_cast<int>(end_));
}

bool Pipe::connect()
{
    return end_ >= 0;
}

bool Pipe::put(const std::string &bytes)
{
    return end_ >= 0 &&
           write(static_cast<int>(end_), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

} // namespace systemfiles
