// SPDX-License-Identifier: MIT
// What the tests on real files do to files behind the host kernel's back,
// one implementation per system (posix_system_file_calls.cpp,
// win32_system_file_calls.cpp). Each says why not where a system cannot.
#ifndef TESTS_SUPPORT_SYSTEM_FILE_CALLS_H
#define TESTS_SUPPORT_SYSTEM_FILE_CALLS_H

#include <stdint.h>

#include <string>

namespace systemfiles {

// Writes bytes at offset of the existing file at path, then makes the file
// size bytes long: where nothing was written it reads as zero bytes, and
// takes no room on a file system with sparse files.
bool writeSparse(const std::string &path, int64_t offset, const std::string &bytes, int64_t size);

// Moves the system's own offset of a handle that hostOpen returned, as a
// host holding the descriptor can. On Windows hosts hold no HANDLE: the
// handle is the kernel's own number.
bool moveHandleOffset(int32_t handle, int64_t offset, std::string &whyNot);

// A file that cannot seek, with its writing end held here: a FIFO in
// folder on POSIX, a named pipe on Windows. path is what hostOpen opens
// for reading; put sends bytes into it.
class Pipe {
  public:
    explicit Pipe(const std::string &folder);
    ~Pipe();
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    // Empty when the pipe could not be made; whyNot() says why.
    const std::string &path() const
    {
        return path_;
    }
    const std::string &whyNot() const
    {
        return whyNot_;
    }
    // Readies the writing end once the reading end is open, where the
    // system needs that order.
    bool connect();
    bool put(const std::string &bytes);

  private:
    std::string path_;
    std::string whyNot_;
    intptr_t end_ = -1;
};

} // namespace systemfiles

#endif
