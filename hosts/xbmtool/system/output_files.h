// SPDX-License-Identifier: MIT
// The system calls behind OutputTarget (output/output_target.h), which
// decides how OUT is written: each call here does what it is asked and
// says what it found. One file per kind of system: posix/output_files.cpp
// and win32/output_files.cpp.
#ifndef XBMTOOL_OUTPUT_FILES_H
#define XBMTOOL_OUTPUT_FILES_H

#include <cstdint>
#include <string>

#include "xbmhost/system/descriptor.h"

// Why a call failed: the errno, and on Windows the system's own code when
// it says more than an errno would.
struct CallError {
    int number = 0;
    uint32_t native = 0;
};

// The system's words for the error.
std::string callErrorText(const CallError &error);

// What opening OUT found.
enum class OutOpened { Opened, Missing, CannotOpen, CannotExamine };

// What the system knows of OUT's file, and keeps for the file that
// replaces it.
struct OutFile {
    bool regular = false;        // a file that can be replaced: on Windows, a disk file
    bool standardOutput = false; // the very file that standard output has open
    uint64_t links = 1;          // its names
    uint64_t device = 0;         // what the system knows it by
    uint64_t identity = 0;
    uint32_t mode = 0; // its permissions, owner and group, where the system has them
    int64_t owner = -1;
    int64_t group = -1;
};

// Opens OUT as a redirection would, for writing but without creating or
// truncating it, so that the system's own checks decide whether it may be
// written. target is the open file where the system keeps it: POSIX keeps
// every one; Windows a device and not a disk file, which is only ever
// replaced. Missing: there is no file (error holds why).
OutOpened openOut(const std::string &out, Descriptor &target, OutFile &file, CallError &error);

// OUT, found missing, is a symbolic link (to a missing file).
bool isDanglingLink(const std::string &out);

// The folder and the entry in it of the regular file that openOut found,
// through a link when OUT is one; false when none is found that is that
// very file.
bool locateOutEntry(const std::string &out, const OutFile &file, Descriptor &folder, std::string &entry);

// Gives the file open as fd what a file replacing OUT gets: OUT's
// permission bits, less setuid, setgid and sticky, and where the tool may
// its owner and group, when OUT existed; else what a new file gets. Windows
// keeps a replaced file's attributes in replaceEntry instead.
void keepAttributes(int fd, const OutFile &file, bool existed);

// OUT created, or truncated, through a link to a missing file; -1 with errno
// set on failure.
int createOut(const std::string &out);

// Empties the file open as fd, and goes to its start; false with errno set.
bool truncateFile(int fd);

// Renames fromName in fromFolder onto toName in toFolder, replacing it. On
// Windows a file that existed keeps its attributes, and a read-only one is
// refused and kept.
bool replaceEntry(int fromFolder, const std::string &fromName, int toFolder, const std::string &toName,
                  bool existed, CallError &error);

#endif
