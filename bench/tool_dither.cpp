// SPDX-License-Identifier: MIT
#include "tool_dither.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "child_process.h"
#include "peak_mode.h"

namespace bench {
namespace {

// Measures what dithering costs xbmtool's encoder in time and in memory. Two grey ramps of equal
// width and different height are written to the working directory; the tall one is encoded with
// and without --dither in alternating rounds, then both are encoded dithered for their peak
// memory. The ramps have to stay on disk until the peaks are taken. The time ratio is only
// printed, while the growth in memory goes to the target table.
constexpr int32_t kWidth = 8000;
constexpr int kRounds = 5;

// A ramp from black on the left to white on the right, as raw PGM.
void writeGreyRamp(const std::string &path, int32_t width, int32_t height)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot create " + path);
    std::fprintf(file, "P5\n%d %d\n255\n", width, height);
    std::vector<unsigned char> row(static_cast<size_t>(width));
    // The ends come out exact: x = 0 gives 0, x = 7999 gives 255, and x = 4000 gives 1020000 /
    // 7999 = 127. The division needs a width of at least 2.
    for (int32_t x = 0; x < width; ++x)
        row[static_cast<size_t>(x)] = static_cast<unsigned char>(x * 255 / (width - 1));
    for (int32_t y = 0; y < height; ++y)
        std::fwrite(row.data(), 1, row.size(), file);
    // Closing writes out what is still buffered, so a failure to store the last bytes shows up
    // here.
    if (std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

void measureToolDither(const std::string &tool, TargetTable &targets)
{
    std::printf("Timing xbmtool encode --dither of an 8000x8000 greyscale ramp ...\n");
    std::fflush(stdout);
    const std::string ramp = "ramp8000x8000.pgm";
    const std::string shortRamp = "ramp8000x800.pgm";
    writeGreyRamp(ramp, kWidth, 8000);
    writeGreyRamp(shortRamp, kWidth, 800);
    const std::vector<std::string> plain{tool, "encode", ramp, "ramp.xbm"};
    const std::vector<std::string> dithered{tool, "encode", "--dither", ramp, "ramp.xbm"};
    double plainBest = INFINITY;
    double ditherBest = INFINITY;
    bool ran = true;
    // Ends at the first round with a failed encode, after which no times are printed.
    for (int round = 0; round < kRounds && ran; ++round) {
        // Alternating, so that load from elsewhere slows both alike.
        const ChildResult a = runChild(round % 2 == 0 ? plain : dithered, "", "");
        const ChildResult b = runChild(round % 2 == 0 ? dithered : plain, "", "");
        ran = a.ok() && b.ok();
        // In odd rounds a is the dithered run and b the plain one, so the results are sorted back
        // to their commands here.
        plainBest = std::min(plainBest, round % 2 == 0 ? a.seconds : b.seconds);
        ditherBest = std::min(ditherBest, round % 2 == 0 ? b.seconds : a.seconds);
    }
    std::vector<PeakRow> peaks;
    // The short ramp goes first: the growth below is peaks[1] minus peaks[0].
    for (const std::string &in : {shortRamp, ramp})
        peaks.push_back({"xbmtool encode --dither " + in,
                         peakOfOperation({"exec", "-", tool, "encode", "--dither", in, "ramp.xbm"})});
    for (const std::string &file : {ramp, shortRamp, std::string("ramp.xbm")})
        std::remove(file.c_str());

    std::printf("\nxbmtool encode of an 8000x8000 greyscale ramp (PGM), fastest of %d runs each\n", kRounds);
    if (ran) {
        std::printf("%-44s %10.1f ms\n", "encode (threshold at 50%)", plainBest * 1e3);
        std::printf("%-44s %10.1f ms\n", "encode --dither", ditherBest * 1e3);
        std::printf("%-44s %10.2f x\n", "--dither over the plain encode", ditherBest / plainBest);
    } else {
        std::printf("not timed: an encode failed\n");
    }
    printPeakTable(
        "xbmtool encode --dither peak memory, 8000x800 against 8000x8000 (target: differ by < 1 MB)", peaks);
    // Remains NaN if either peak failed, which the target table reports as not run.
    double growth = NAN;
    if (peaks[0].peakKiB >= 0 && peaks[1].peakKiB >= 0) {
        growth = static_cast<double>(peaks[1].peakKiB - peaks[0].peakKiB);
        std::printf("growth: %+.0f KiB\n", growth);
    }
    targets.add("flat: xbmtool encode --dither peak RSS, 8000x8000 over 8000x800 (growth)", growth,
                TargetTable::Goal::Below, 1024, " KiB", 0);
}

} // namespace bench
