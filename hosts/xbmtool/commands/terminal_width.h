// SPDX-License-Identifier: MIT
// How many columns the terminal that standard output goes to shows.
#ifndef XBMTOOL_TERMINAL_WIDTH_H
#define XBMTOOL_TERMINAL_WIDTH_H

#include <cstdint>

// COLUMNS when it holds a positive decimal number, else the width of the
// terminal on standard output (TIOCGWINSZ), else 0: not known.
int64_t terminalColumns();

#endif
