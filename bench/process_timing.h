// SPDX-License-Identifier: MIT
// Whole-process timings with hyperfine: each command started without a
// shell (-N), many times, its standard output discarded.
#ifndef BENCH_PROCESS_TIMING_H
#define BENCH_PROCESS_TIMING_H

#include <string>
#include <vector>

namespace bench {

struct TimedCommand {
    std::string name;              // hyperfine's --command-name
    std::vector<std::string> argv; // argv[0] a path or looked up in PATH
    double median = -1;            // seconds, from hyperfine's JSON
    double mean = -1;
    double min = -1;
    int runs = 0;
};

// Times every command with one hyperfine run (runs each, after warmup),
// exporting its JSON to jsonPath and filling in the figures. False when
// hyperfine is missing or failed; the figures stay -1.
bool timeWithHyperfine(std::vector<TimedCommand> &commands, int runs, int warmup,
                       const std::string &jsonPath);

} // namespace bench

#endif
