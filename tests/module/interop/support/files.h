// SPDX-License-Identifier: MIT
// Scratch files and child processes for the interoperability tests.
#ifndef INTEROP_FILES_H
#define INTEROP_FILES_H

#include <string>
#include <vector>

namespace interop {

// A fresh directory under $TMPDIR (or /tmp), removed with its contents when
// the object goes; XBM_INTEROP_KEEP=1 keeps it and prints its path.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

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

bool readFile(const std::string &path, std::string *bytes);
bool writeFile(const std::string &path, const std::string &bytes);

struct ProcessResult {
    int exitCode = -1;  // -1 when the program could not be started or did not exit normally
    std::string output; // everything it wrote to standard output
    std::string errors; // everything it wrote to standard error
};

// Runs argv[0] (a path) with its standard input from inputPath ("" for
// /dev/null) and waits for it.
ProcessResult runProcess(const std::vector<std::string> &argv, const std::string &inputPath = "");

} // namespace interop

#endif
