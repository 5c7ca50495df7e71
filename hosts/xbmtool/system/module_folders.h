// SPDX-License-Identifier: MIT
// Where the filter module is looked for when nothing names one: beside the
// tool of the build tree, and where an installation puts it.
#ifndef XBMTOOL_MODULE_FOLDERS_H
#define XBMTOOL_MODULE_FOLDERS_H

#include <string>

constexpr int kModuleFolders = 2;

// The folders to look in, most likely first; the last is the installed
// one. One file per kind of system, each placing them by something it can
// find: posix/linux_module_folders.cpp by the executable (/proc/self/exe),
// posix/module_folders.cpp, for POSIX calls alone, by the kernel library
// (dladdr), which sits beside the module in the build tree and in the
// installed library folder.
void moduleFolders(std::string (&folders)[kModuleFolders]);

#endif
