// SPDX-License-Identifier: MIT
// A temporary folder of a test's own under $TMPDIR (or /tmp; on Windows the
// folder GetTempPathW names), removed with
// everything in it (files, sub-folders, device nodes, FIFOs) when the test
// ends, so that no test writes anywhere else.
#ifndef TESTS_SUPPORT_SCRATCH_FOLDER_H
#define TESTS_SUPPORT_SCRATCH_FOLDER_H

#include <string>
#include <vector>

class ScratchFolder {
  public:
    // Throws std::runtime_error when no folder can be made, so that a test
    // never goes on with an empty path.
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::string &path() const
    {
        return path_;
    }
    std::string file(const std::string &name) const
    {
        return path_ + "/" + name;
    }
    // Names in the folder, sorted.
    std::vector<std::string> entries() const;

  private:
    std::string path_;
};

// Names in the folder at path, sorted; none when it cannot be read.
std::vector<std::string> folderEntries(const std::string &path);

// What differs between systems, in posix_scratch_folder.cpp and
// win32_scratch_folder.cpp:

// Makes a new, empty folder of the test's own and returns its path (with
// '/' between names), or returns an empty string and says why.
std::string makeScratchFolder(std::string &whyNot);

// Makes at path a character device with /dev/full's numbers (1, 7), to
// which every write fails with ENOSPC. Returns false and says why when this
// machine does not allow it (no CAP_MKNOD, a nodev file system, Windows).
bool makeFullDevice(const std::string &path, std::string &whyNot);

#endif
