// SPDX-License-Identifier: MIT
// How the system separates a path's components: '/' on POSIX, '/' and '\'
// on Windows, where "C:name" also ends its drive at the ':'. One file per
// kind of system: posix/paths.cpp and win32/paths.cpp.
#ifndef XBMHOST_PATHS_H
#define XBMHOST_PATHS_H

#include <string>

// The position of the last character of path that ends a folder part, or
// npos when path is a name alone.
size_t lastSeparator(const std::string &path);

// Whether the separator at position ends a root, which keeps it: "/", and
// on Windows "\", "C:" and "C:\".
bool endsARoot(const std::string &path, size_t position);

// Built on those, for every system (system/paths.cpp):
// the folder that holds path's last component, "." for a name alone;
std::string folderPart(const std::string &path);
// and path's last component, after its last separator.
std::string lastComponent(const std::string &path);

// folder, a separator unless folder ends in one, and name.
std::string joinPath(const std::string &folder, const std::string &name);

#endif
