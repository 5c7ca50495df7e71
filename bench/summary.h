// SPDX-License-Identifier: MIT
// Collects the best time of every benchmark and prints the tables of
// throughput and ratios that the targets are read from, then every target
// with its ratio and whether it was met.
#ifndef BENCH_SUMMARY_H
#define BENCH_SUMMARY_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "process_timing.h"
#include "small_files.h"
#include "workspace.h"

namespace bench {

// Benchmark names: group/case/contender.
std::string loadName(const XbmInput &input, const std::string &contender);
std::string saveName(const SaveCase &save, const std::string &contender);
std::string scaleName(const XbmInput &input, const std::string &contender);
std::string smallName(const std::string &set, const std::string &contender);

// The console output as usual, and the fastest repetition of every
// benchmark (the "min" statistic) kept by name.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override;
    // Seconds per operation; negative when the benchmark did not run.
    double best(const std::string &name) const;

  private:
    std::map<std::string, double> best_;
};

// Every target of the run: what was measured, its value against a bound.
class TargetTable {
  public:
    enum class Goal { AtMost, AtLeast, Below };
    // value NaN: not measured in this run. unit follows the figures ("x");
    // the value is printed with decimals places.
    void add(const std::string &what, double value, Goal goal, double bound, const std::string &unit = "x",
             int decimals = 2);
    void print() const;

  private:
    struct Row {
        std::string what;
        double value;
        Goal goal;
        double bound;
        std::string unit;
        int decimals;
    };
    std::vector<Row> rows_;
};

struct PeakRow {
    std::string operation;
    long peakKiB = -1;
};

// Facts of the small-file case measured outside Google Benchmark.
struct SmallFileFacts {
    std::string folder;
    size_t files = 0;
    size_t pillowFiles = 0; // those Pillow reads, over which its ratio is taken
    PillowTiming pillow;
    SyscallCount syscalls;
};

void printLoadTable(const SummaryReporter &times, const Workspace &space, TargetTable &targets);
void printSaveTable(const SummaryReporter &times, const SaveCase &save, const std::string &x11Writer,
                    uint64_t savedBytes, uint32_t writeBufferBytes, TargetTable &targets);
void printSmallFileTable(const SummaryReporter &times, const SmallFileFacts &facts, TargetTable &targets);
// commands: xbmtool decode, xbmtopbm, xbmtool --version, in that order.
void printProcessTable(const std::vector<TimedCommand> &commands, bool ran, TargetTable &targets);
void printScalingTable(const SummaryReporter &times, const Workspace &space,
                       const std::vector<uint64_t> &savedBytes, TargetTable &targets);
void printPeakTable(const std::string &title, const std::vector<PeakRow> &rows);
// rows: xbmtool decode and encode at the low height, then at the high one;
// ran false when the filter left the memory checks out.
void printToolPeaks(const std::vector<PeakRow> &rows, bool ran, TargetTable &targets);

} // namespace bench

#endif
