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
    double median = -1;            // seconds, of every round's times
    double mean = -1;
    double min = -1;
    int runs = 0;                  // times taken, all rounds together
};

// Times every command in rounds of hyperfine runs (runsPerRound each,
// after warmup), the order of the commands reversed from one round to the
// next, and fills in the figures of all rounds' times together. Each round
// exports its JSON to jsonPath. False when hyperfine is missing or failed;
// the figures stay -1.
bool timeWithHyperfine(std::vector<TimedCommand> &commands, int rounds, int runsPerRound, int warmup,
                       const std::string &jsonPath);

} // namespace bench

#endif
