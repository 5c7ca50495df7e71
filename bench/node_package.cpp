// SPDX-License-Identifier: MIT
#include "node_package.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "child_process.h"

namespace bench {
namespace {

// Times the npm package by running a node script as a child process, then sets its figures beside
// the native module's. The script writes name and seconds pairs to a file in the working folder;
// timeNodePackage parses them into a NodeTiming, or a reason when the run failed. printNodeTable
// takes that result with the native best times, prints both and hands the ratios on as targets.
// Unmeasured values travel as -1 or NAN.
constexpr int kRepetitions = 5;
constexpr double kTargetRatio = 0.4;
const char kOutput[] = "node-package.out";
const char kErrors[] = "node-package.err";

// Times in milliseconds, "-" for one not measured.
void printRow(const std::string &label, double seconds, double nativeSeconds, double ratio)
{
    // Takes seconds and prints milliseconds: 0.0123 becomes 12.3. Zero and the -1 of an unmeasured
    // time both become the dash.
    const auto ms = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", value * 1e3);
        return value > 0 ? std::string(text) : std::string("-");
    };
    char ratioText[32] = "-";
    if (!std::isnan(ratio))
        std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
    std::printf("%-48s %9s %9s | %s\n", label.c_str(), ms(seconds).c_str(), ms(nativeSeconds).c_str(), ratioText);
}

} // namespace

NodeTiming timeNodePackage(const std::string &script, const std::string &packageDir,
                           const std::string &loadPath, const std::string &savedPath)
{
    // The script checks the package's folder itself, from its package.json,
    // and says in one line what it found wanting.
    NodeTiming timing;
    const ChildResult run =
        runChild({"node", script, packageDir, loadPath, savedPath, std::to_string(kRepetitions)}, "", kOutput,
                 kErrors);
    std::ifstream out(kOutput);
    std::string what;
    double seconds = 0;
    // Reading stops at the first pair that does not parse. Unknown names are skipped, and a
    // repeated name overwrites the earlier figure.
    while (out >> what >> seconds) {
        if (what == "decode")
            timing.decodeSeconds = seconds;
        else if (what == "encode")
            timing.encodeSeconds = seconds;
        else if (what == "decode-copy")
            timing.decodeCopySeconds = seconds;
        else if (what == "encode-copy")
            timing.encodeCopySeconds = seconds;
    }
    std::remove(kOutput);
    // Both main times start at -1, so a script that exits well but leaves one out still counts as
    // not run. The copy times are optional.
    timing.ran = run.ok() && timing.decodeSeconds > 0 && timing.encodeSeconds > 0;
    if (timing.ran) {
        std::remove(kErrors);
        return timing;
    }
    std::string firstLine;
    std::ifstream errors(kErrors);
    std::getline(errors, firstLine);
    // Exit code 127 is the usual sign of a command that was not found. It is tested before the
    // error text, so that this plain reason wins.
    if (!run.started || run.exitCode == 127)
        timing.why = "node cannot be run";
    else if (!firstLine.empty())
        timing.why = firstLine + "; see " + kErrors + " in the work folder";
    else
        timing.why = "node " + script + " failed";
    return timing;
}

void printNodeTable(const SummaryReporter &times, const NodeTiming &node, const XbmInput &load,
                    const SaveCase &save, TargetTable &targets)
{
    const double native[2] = {times.best(loadName(load, "fltLoad")), times.best(saveName(save, "fltSave"))};
    const double wasm[2] = {node.decodeSeconds, node.encodeSeconds};
    const double copy[2] = {node.decodeCopySeconds, node.encodeCopySeconds};
    const char *wasmNames[2] = {"decode", "encode"};
    const char *nativeNames[2] = {"fltLoad", "fltSave"};
    const std::string cases[2] = {load.label, save.label};
    std::printf("\nWebAssembly in node: the npm package's decode and encode (bytes in, a new Uint8Array out),\n"
                "against the native module in this run (fltLoad and fltSave, through the host kernel's files);\n"
                "both called as the package's users call them; 'copy': a copy of the call's result into a\n"
                "new Uint8Array (slice), timed alone in node, as no contender\n");
    if (!node.ran)
        std::printf("  not run: %s\n", node.why.c_str());
    std::printf("%-48s %9s %9s | %s\n", "operation", "ms", "native ms", "speed over native");
    for (int i = 0; i < 2; ++i) {
        const std::string label = std::string(wasmNames[i]) + " " + cases[i] + " (vs " + nativeNames[i] + ")";
        // Speed is the inverse of time, so native time goes on top: 10 ms native against 20 ms in
        // node gives 0.50, which meets the 0.4 target, while 30 ms gives 0.33 and misses it.
        const double ratio = node.ran && native[i] > 0 ? native[i] / wasm[i] : NAN;
        printRow(label, node.ran ? wasm[i] : -1, native[i], ratio);
        printRow(std::string("  copy of its result"), node.ran ? copy[i] : -1, -1, NAN);
        // The target is added even when the ratio is NAN, so an unmeasured case still reaches the
        // target table.
        targets.add(std::string("npm package in node: ") + wasmNames[i] + " " + cases[i] + " speed over " +
                        nativeNames[i] + "'s",
                    ratio, TargetTable::Goal::AtLeast, kTargetRatio);
    }
}

} // namespace bench
