// SPDX-License-Identifier: MIT
// Runs a program as a child process and reports its time and peak memory.
#ifndef BENCH_CHILD_PROCESS_H
#define BENCH_CHILD_PROCESS_H

#include <string>
#include <vector>

namespace bench {

struct ChildResult {
    bool started = false;
    int exitCode = -1;      // -1 when it did not exit normally
    double seconds = 0;     // wall time from fork to exit
    long peakRssKiB = 0;    // the child's own peak resident size
    bool ok() const { return started && exitCode == 0; }
};

// argv[0] is looked up in PATH. An empty path leaves that stream inherited.
// peakRssKiB is wait4's figure, which also counts what the child had before
// its exec; a process that forks from a large one reports its own peak
// (see peak_mode.h).
ChildResult runChild(const std::vector<std::string> &argv, const std::string &stdinPath,
                     const std::string &stdoutPath, const std::string &stderrPath = "");

} // namespace bench

#endif
