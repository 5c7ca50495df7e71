// SPDX-License-Identifier: MIT
// The benchmark's input files, generated on every run from fixed seeds.
#ifndef BENCH_WORKSPACE_H
#define BENCH_WORKSPACE_H

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// An XBM file written by pbmtoxbm from a generated PBM image.
struct XbmInput {
    std::string label; // e.g. "8-bit 8000x8000"
    std::string path;  // relative to the work directory
    int32_t width = 0;
    int32_t height = 0;
    uint64_t seed = 0;
    uint64_t bytes = 0;       // file size
    bool shortValues = false; // pbmtoxbm -x10: 16-bit values
};

// An image to save, and the same image as PBM for pbmtoxbm.
struct SaveCase {
    std::string label; // e.g. "8000x8000"
    int32_t width = 0;
    int32_t height = 0;
    uint64_t seed = 0;
    std::string pbm;
};

struct Workspace {
    std::vector<XbmInput> loads;             // the three load cases of the targets
    std::vector<XbmInput> scaling;           // 8-bit files from 1 MB to 100 MB
    std::vector<SaveCase> saves;             // 8000x8000 first, whose rows the scaling saves repeat
    std::vector<int32_t> saveScalingHeights; // fltSave heights for 1 MB to 100 MB of text
    std::vector<double> scalingMegabytes;
};

// Creates every input in the current directory, keeping a file that an
// earlier run left (the inputs are the same on every run, and checked
// against their images before anything is timed). Throws on failure.
Workspace makeWorkspace();

} // namespace bench

#endif
