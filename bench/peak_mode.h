// SPDX-License-Identifier: MIT
// One operation per fresh process, so that its peak resident size (or,
// under strace, its system calls) is its own: the benchmark re-runs itself
// as "xbm_bench --peak OPERATION ...".
#ifndef BENCH_PEAK_MODE_H
#define BENCH_PEAK_MODE_H

#include <string>
#include <vector>

namespace bench {

// Runs the operation named by args[0] (arguments after "--peak") and
// prints its peak resident size in KiB on standard error; returns the exit
// code. "exec OUT PROGRAM ARGS..." runs another program (standard output to
// OUT, "-" to keep it) and prints that program's peak instead.
int runPeakOperation(const std::vector<std::string> &args);

// Runs this program with --peak and args; the peak in KiB, or -1 when the
// operation failed.
long peakOfOperation(const std::vector<std::string> &args);

} // namespace bench

#endif
