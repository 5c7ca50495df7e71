// SPDX-License-Identifier: MIT
// The tool's start. The system's own entry point (posix/entry.cpp: main as
// it is; win32/entry.cpp: the command line as UTF-16, standard streams in
// binary, the console's output in UTF-8) prepares the process and calls
// toolMain.
#ifndef XBMTOOL_ENTRY_H
#define XBMTOOL_ENTRY_H

// The tool, on its arguments in UTF-8; returns the exit status.
int toolMain(int argc, char **argv);

#endif
