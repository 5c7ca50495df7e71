// SPDX-License-Identifier: MIT
#include "node_package.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "child_process.h"

namespace bench {
namespace {

constexpr int kRepetitions = 5;
constexpr double kTargetRatio = 0.4;
const char kOutput[] = "node-package.out";

// Times in milliseconds, "-" for one not measured.
void printRow(const std::string &label, double seconds, double nativeSeconds, double ratio)
{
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
    NodeTiming timing;
    struct stat facts;
    if (stat((packageDir + "/xbmflt.wasm").c_str(), &facts) != 0) {
        timing.why = "no package in " + packageDir + " (scripts/build-wasm.sh makes it)";
        return timing;
    }
    const ChildResult run =
        runChild({"node", script, packageDir, loadPath, savedPath, std::to_string(kRepetitions)}, "", kOutput);
    std::ifstream out(kOutput);
    std::string what;
    double seconds = 0;
    while (out >> what >> seconds) {
        if (what == "decode")
            timing.decodeSeconds = seconds;
        else if (what == "encode")
            timing.encodeSeconds = seconds;
        else if (what == "decode-inside")
            timing.decodeInsideSeconds = seconds;
        else if (what == "encode-inside")
            timing.encodeInsideSeconds = seconds;
    }
    std::remove(kOutput);
    timing.ran = run.ok() && timing.decodeSeconds > 0 && timing.encodeSeconds > 0;
    if (!timing.ran)
        timing.why = run.started ? "node " + script + " failed" : "node cannot be run";
    return timing;
}

void printNodeTable(const SummaryReporter &times, const NodeTiming &node, const XbmInput &load,
                    const SaveCase &save, TargetTable &targets)
{
    const double native[2] = {times.best(loadName(load, "fltLoad")), times.best(saveName(save, "fltSave"))};
    const double wasm[2] = {node.decodeSeconds, node.encodeSeconds};
    const double inside[2] = {node.decodeInsideSeconds, node.encodeInsideSeconds};
    const char *wasmNames[2] = {"decode", "encode"};
    const char *nativeNames[2] = {"fltLoad", "fltSave"};
    const std::string cases[2] = {load.label, save.label};
    std::printf("\nWebAssembly in node: the npm package's decode and encode (bytes in, a new Uint8Array out),\n"
                "against the native module in this run (fltLoad and fltSave, through the host kernel's files);\n"
                "'inside': the same with the result left in the WebAssembly memory\n");
    if (!node.ran)
        std::printf("  not run: %s\n", node.why.c_str());
    std::printf("%-48s %9s %9s | %s\n", "operation", "ms", "native ms", "speed over native");
    for (int i = 0; i < 2; ++i) {
        const std::string label = std::string(wasmNames[i]) + " " + cases[i] + " (vs " + nativeNames[i] + ")";
        const double ratio = node.ran && native[i] > 0 ? native[i] / wasm[i] : NAN;
        printRow(label, node.ran ? wasm[i] : -1, native[i], ratio);
        printRow(std::string("  inside"), node.ran ? inside[i] : -1, native[i],
                 node.ran && native[i] > 0 && inside[i] > 0 ? native[i] / inside[i] : NAN);
        targets.add(std::string("npm package in node: ") + wasmNames[i] + " " + cases[i] + " speed over " +
                        nativeNames[i] + "'s",
                    ratio, TargetTable::Goal::AtLeast, kTargetRatio);
    }
}

} // namespace bench
