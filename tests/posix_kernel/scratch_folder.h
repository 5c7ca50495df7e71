// SPDX-License-Identifier: MIT
// A temporary folder of a test's own, removed with everything in it (files,
// device nodes, FIFOs) when the test ends, and what the tests make in it.
#ifndef POSIX_KERNEL_SCRATCH_FOLDER_H
#define POSIX_KERNEL_SCRATCH_FOLDER_H

#include <string>

namespace kerneltest {

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    // Empty when the folder could not be made.
    const std::string &path() const
    {
        return path_;
    }
    std::string file(const std::string &name) const
    {
        return path_ + "/" + name;
    }

  private:
    std::string path_;
};

// The whole content of the file at path, read through a descriptor of its
// own; "<unreadable>" when it cannot be opened.
std::string fileBytes(const std::string &path);

// Makes at path a character device with /dev/full's numbers (1, 7), to
// which every write fails with ENOSPC. Returns false and says why when this
// machine does not allow it (no CAP_MKNOD, a nodev file system).
bool makeFullDevice(const std::string &path, std::string &whyNot);

} // namespace kerneltest

#endif
