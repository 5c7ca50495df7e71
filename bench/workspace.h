// The benchmark's input files, generated on every run from fixed seeds.
#ifndef BENCH_WORKSPACE_H
#define BENCH_WORKSPACE_H

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// An XBM file written by pbmtoxbm from a generated PBM image.
struct XbmInput {
    std::string label;  // e.g. "char 8000x8000"
    std::string path;   // relative to the work directory
    int32_t width = 0;
    int32_t height = 0;
    uint64_t seed = 0;
    uint64_t bytes = 0; // file size
};

struct Workspace {
    std::vector<XbmInput> loads;   // the three load cases of the targets
    std::vector<XbmInput> scaling; // 8-bit files from 1 MB to 100 MB
    int32_t saveWidth = 8000;      // the save case: the first load's image
    int32_t saveHeight = 8000;
    uint64_t saveSeed = 0;
    std::string savePbm;           // that image as PBM, pbmtoxbm's input
    std::vector<int32_t> saveScalingHeights; // fltSave heights for 1 MB to 100 MB of text
    std::vector<double> scalingMegabytes;
};

// Creates every input in the current directory. Throws on failure.
Workspace makeWorkspace();

} // namespace bench

#endif
