// SPDX-License-Identifier: MIT
// xbmtool decode of tall 8-pixel-wide files one value short (4 MB and 20
// MB), which the module refuses at their very end and the tool explains,
// against the decode of the same files with the value added: whole
// processes in turn, the fastest of each, plain and with --lenient.
#ifndef BENCH_TOOL_REFUSAL_H
#define BENCH_TOOL_REFUSAL_H

#include <string>

#include "summary.h"

namespace bench {

// Runs the measurement with the xbmtool at tool and prints its table; each
// refusal's time over its decode becomes a target.
void measureToolRefusal(const std::string &tool, TargetTable &targets);

} // namespace bench

#endif
