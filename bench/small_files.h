// SPDX-License-Identifier: MIT
// The small-file case: a folder of icons (the X11 bitmap collection) read
// one file after another, hot, as a program that shows icons reads them;
// in this process, in Pillow's, and counted in system calls.
#ifndef BENCH_SMALL_FILES_H
#define BENCH_SMALL_FILES_H

#include <map>
#include <string>
#include <vector>

#include "module_host.h"

namespace bench {

// The regular files of folder, by name. Empty when it cannot be read.
std::vector<std::string> listFolder(const std::string &folder);

// fltInfo, then fltLoad at the size fltInfo gave (loadXbmBare's callback),
// on each file in turn; false at the first failure.
bool moduleReadsAll(const FilterModule &module, const std::vector<std::string> &files);

// XReadBitmapFileData on each file in turn; false at the first failure.
bool x11ReadsAll(const std::vector<std::string> &files);

// Throws unless fltInfo and fltLoad give every file the size and rows
// that XReadBitmapFileData gives it.
void checkSmallFiles(const FilterModule &module, const std::vector<std::string> &files);

// What the Pillow script reported: the files it refused to read, and its
// fastest time per file over the others.
struct PillowTiming {
    bool ran = false;
    std::vector<std::string> refused;
    double secondsPerFile = -1;
};

// Runs the Pillow script (bench/pillow_small_files.py) in its own Python
// process. checkOnly: only learn which files Pillow refuses.
PillowTiming runPillow(const std::string &script, const std::vector<std::string> &files, bool checkOnly);

// System calls that fltInfo and fltLoad make per file, from strace -c -f
// on runs of this program's "--peak smallFiles" operation: the difference
// between a run of many rounds over the files and a run of one, so that
// start-up and the module's loading cancel out.
struct SyscallCount {
    bool ran = false;
    double perFile = -1;
    std::map<std::string, double> perFileByCall;
};

SyscallCount countSmallFileSyscalls(const std::string &modulePath, const std::vector<std::string> &files);

// The operation strace watches: rounds passes of moduleReadsAll.
int smallFilesOperation(const std::string &modulePath, int rounds, const std::vector<std::string> &files);

} // namespace bench

#endif
