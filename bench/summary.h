// Collects the best time of every benchmark and prints the tables of
// throughput and ratios that the targets are read from.
#ifndef BENCH_SUMMARY_H
#define BENCH_SUMMARY_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "workspace.h"

namespace bench {

// Benchmark names: group/case/contender.
std::string loadName(const XbmInput &input, const std::string &contender);
std::string saveName(const std::string &contender);
std::string scaleName(const XbmInput &input, const std::string &contender);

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

struct PeakRow {
    std::string operation;
    long peakKiB = -1;
};

void printLoadTable(const SummaryReporter &times, const Workspace &space);
void printSaveTable(const SummaryReporter &times, const Workspace &space, const std::string &x11Writer,
                    uint64_t savedBytes);
void printScalingTable(const SummaryReporter &times, const Workspace &space,
                       const std::vector<uint64_t> &savedBytes);
void printPeakTable(const std::string &title, const std::vector<PeakRow> &rows);

} // namespace bench

#endif
