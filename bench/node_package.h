// SPDX-License-Identifier: MIT
// The npm package (scripts/build-wasm.sh) timed in node against the native
// module: decode and encode of the benchmark's 8000x8000 image.
#ifndef BENCH_NODE_PACKAGE_H
#define BENCH_NODE_PACKAGE_H

#include <string>

#include "summary.h"

namespace bench {

struct NodeTiming {
    bool ran = false;
    std::string why; // when it did not run
    double decodeSeconds = -1;
    double encodeSeconds = -1;
    // A copy of each one's result into a new Uint8Array, timed alone.
    double decodeCopySeconds = -1;
    double encodeCopySeconds = -1;
};

// Runs bench/node_package.mjs on loadPath (decoded) and savedPath (its
// pixels encoded again), the package taken from packageDir (the folder
// npm pack takes) and called only through its exported decode and encode.
NodeTiming timeNodePackage(const std::string &script, const std::string &packageDir,
                           const std::string &loadPath, const std::string &savedPath);

// The table against fltLoad of load and fltSave of save, and the targets:
// at least 0.4 of the native speed each, through the package. The copy of
// each result is shown beside, as no target.
void printNodeTable(const SummaryReporter &times, const NodeTiming &node, const XbmInput &load,
                    const SaveCase &save, TargetTable &targets);

} // namespace bench

#endif
