// SPDX-License-Identifier: MIT
// The terminal that standard output goes to. posix/terminal.cpp: TIOCGWINSZ.
#ifndef XBMTOOL_TERMINAL_H
#define XBMTOOL_TERMINAL_H

#include <cstdint>

// How many columns it shows; 0 when standard output is no terminal or the
// terminal does not say.
int64_t standardOutputColumns();

#endif
