// SPDX-License-Identifier: MIT
// A path that opens the very file an open descriptor holds, for a program
// that takes a file by name only, such as the module: a temporary file can
// then lose its own name at once and still be handed over.
#ifndef XBMTOOL_DESCRIPTOR_PATH_H
#define XBMTOOL_DESCRIPTOR_PATH_H

#include <string>

// Sets path to a name that opens fd's file for as long as fd stays open, and
// returns true, when the system has such names and this one reaches that
// file (on Linux, /proc/self/fd/N, where /proc is mounted); false otherwise,
// and the caller keeps a name of its own. One file per kind of system:
// posix/linux_descriptor_path.cpp, and posix/descriptor_path.cpp for POSIX
// calls alone, which have no such names.
bool pathOfDescriptor(int fd, std::string &path);

#endif
