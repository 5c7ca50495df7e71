// SPDX-License-Identifier: MIT
// xbmtool encode of an 8000x8000 greyscale ramp (PGM), dithered against
// thresholded: whole processes, alternating, the fastest of each; and the
// peak memory of the dithered encode at 8000x800 and 8000x8000.
#ifndef BENCH_TOOL_DITHER_H
#define BENCH_TOOL_DITHER_H

#include <string>

#include "summary.h"

namespace bench {

// Runs the measurement with the xbmtool at tool and prints its table; the
// peak's growth with the height becomes a target.
void measureToolDither(const std::string &tool, TargetTable &targets);

} // namespace bench

#endif
