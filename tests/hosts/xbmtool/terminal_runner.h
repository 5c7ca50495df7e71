// SPDX-License-Identifier: MIT
// Running xbmtool with its standard output on a pseudo-terminal of a given
// width, as a person at a terminal would.
#ifndef XBMTOOL_TESTS_TERMINAL_RUNNER_H
#define XBMTOOL_TESTS_TERMINAL_RUNNER_H

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tool_runner.h"

// Runs xbmtool with args in toolEnvironment(extraEnvironment), standard
// output on a new pseudo-terminal columns wide (output processing off, so
// the bytes are the tool's own) and standard error captured apart. Empty
// when the system gives no pseudo-terminal.
std::optional<RunResult>
runToolOnTerminal(const std::vector<std::string> &args, unsigned short columns,
                  const std::vector<std::pair<std::string, std::string>> &extraEnvironment = {});

#endif
