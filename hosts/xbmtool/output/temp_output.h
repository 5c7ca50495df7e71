// SPDX-License-Identifier: MIT
// Temporary entries under short names: ".xbmtool-" and six random
// characters, whatever OUT is called, so that every name the file system
// takes for OUT still leaves room beside it. Each entry is made in a folder
// given by an open descriptor, noted for the interrupt handler while it
// exists, and removed when its object goes unless it was handed on.
#ifndef XBMTOOL_TEMP_OUTPUT_H
#define XBMTOOL_TEMP_OUTPUT_H

#include <string>

#include "xbmhost/refusals/failure.h"
#include "xbmhost/system/descriptor.h"

class TempEntry {
  public:
    TempEntry() = default;
    TempEntry(const TempEntry &) = delete;
    TempEntry &operator=(const TempEntry &) = delete;
    ~TempEntry(); // removes the entry unless it was handed on

    // folderFd must stay open while the entry lives. On failure error holds
    // the errno.
    // A file of mode 0600, open for reading and writing in file.
    bool makeFile(int folderFd, Descriptor &file, int &error);
    // A folder of mode 0700.
    bool makeFolder(int folderFd, int &error);
    // A file that a writer will make under name: the module's output.
    bool expectFile(int folderFd, const std::string &name, int &error);

    const std::string &name() const
    {
        return name_;
    }
    // Removes the entry now; an open file stays usable through its
    // descriptor.
    void remove();
    // Forgets the entry, which has been renamed away.
    void handOn();

  private:
    bool note(int folderFd, const std::string &name, bool isFolder, int &error);

    int folderFd_ = -1;
    std::string name_;
    bool isFolder_ = false;
    int slot_ = -1;
};

// Makes a folder the working folder for as long as the object lives.
class WorkingFolder {
  public:
    WorkingFolder() = default;
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;
    ~WorkingFolder(); // goes back to the folder it came from

    // name is the output's name in failures.
    bool enter(int folderFd, const std::string &name, Failure &failure);

  private:
    Descriptor previous_;
};

#endif
