// SPDX-License-Identifier: MIT
#include "workspace.h"

#include <cstdio>

#include "inputs.h"

namespace bench {
namespace {

// Prepares the images that the benchmarks load and save, writing to the current directory what is
// not there yet. The load files come first, made as PBM and converted to XBM. The save cases then
// take the size and seed of two of them, and the scaling heights are worked out from the first
// one's size on disk, so the order of the steps matters.
constexpr double kMegabyte = 1e6;
// A row of the module's output: a line feed and " 0xNN ," per byte.
constexpr double kSavedBytesPerPixelByte = 7;

XbmInput makeXbm(const std::string &label, const std::string &stem, int32_t width, int32_t height,
                 uint64_t seed, bool shortValues)
{
    XbmInput input;
    input.label = label;
    input.path = stem + ".xbm";
    input.width = width;
    input.height = height;
    input.seed = seed;
    input.shortValues = shortValues;
    // Only existence is tested, so a changed size or seed needs a new stem or the old file
    // removed.
    if (!fileExists(input.path)) {
        const std::string pbm = stem + ".pbm";
        writePbm(pbm, width, height, seed);
        pbmToXbm(pbm, input.path, shortValues);
        std::remove(pbm.c_str());
    }
    input.bytes = fileSize(input.path);
    return input;
}

} // namespace

Workspace makeWorkspace()
{
    Workspace space;
    space.loads.push_back(makeXbm("8-bit 8000x8000", "char8000x8000", 8000, 8000, 1, false));
    space.loads.push_back(makeXbm("16-bit 8000x8000", "short8000x8000", 8000, 8000, 2, true));
    space.loads.push_back(makeXbm("8-bit 20000x2000", "char20000x2000", 20000, 2000, 3, false));

    // The images of the first and the last load, saved.
    for (const XbmInput &load : {space.loads[0], space.loads[2]}) {
        const std::string label = std::to_string(load.width) + "x" + std::to_string(load.height);
        SaveCase save{label, load.width, load.height, load.seed, "save" + label + ".pbm"};
        // The size check also replaces a PBM that was cut short.
        if (!fileExists(save.pbm) || fileSize(save.pbm) != pbmSize(save.width, save.height))
            writePbm(save.pbm, save.width, save.height, save.seed);
        space.saves.push_back(save);
    }

    // pbmtoxbm's text per row, from the first file, sizes the scaling files.
    const double bytesPerRow = static_cast<double>(space.loads[0].bytes) / space.loads[0].height;
    space.scalingMegabytes = {1, 3, 10, 30, 100};
    for (double megabytes : space.scalingMegabytes) {
        // Dividing by the first load's bytes per row works because the scaling files share its
        // 8000-pixel width and 8-bit values; adding 0.5 rounds to the nearest row.
        const auto height = static_cast<int32_t>(megabytes * kMegabyte / bytesPerRow + 0.5);
        char stem[64];
        std::snprintf(stem, sizeof stem, "scale%gMB", megabytes);
        char label[64];
        std::snprintf(label, sizeof label, "%g MB", megabytes);
        space.scaling.push_back(
            makeXbm(label, stem, 8000, height, 100 + static_cast<uint64_t>(megabytes), false));
        // 8000 pixels are 1000 bytes, so a row takes 1 + 7 * 1000 = 7001 bytes of text and 1 MB
        // comes to 142.8, rounded to 143 rows.
        const double savedBytesPerRow = 1 + kSavedBytesPerPixelByte * (space.saves[0].width / 8);
        space.saveScalingHeights.push_back(
            static_cast<int32_t>(megabytes * kMegabyte / savedBytesPerRow + 0.5));
    }
    return space;
}

} // namespace bench
