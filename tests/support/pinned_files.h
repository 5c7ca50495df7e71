// SPDX-License-Identifier: MIT
// The files of a system folder that a test pins: those a manifest names.
// A system folder holds what its machine put there (Debian's x11-apps adds
// its own bitmaps to the X11 collection's folder), so a test reads the files
// it names and only tells of the others.
#ifndef TESTS_SUPPORT_PINNED_FILES_H
#define TESTS_SUPPORT_PINNED_FILES_H

#include <string>
#include <vector>

struct PinnedFiles {
    bool manifestRead = false;
    std::vector<std::string> present; // named files the folder holds, by name in byte order
    std::vector<std::string> missing; // named files it lacks
    std::vector<std::string> others;  // the folder's regular files the manifest does not name
};

// The manifest's lines name a file as "SET/NAME ..." ('#' starts a comment);
// names are file names within folder, not paths.
PinnedFiles pinnedFilesIn(const std::string &folder, const std::string &manifest, const std::string &set);

// The paths of pinned.present under folder.
std::vector<std::string> pinnedPaths(const PinnedFiles &pinned, const std::string &folder);

// "" when the folder holds no other file; else a line naming them, ending
// in a newline, to print.
std::string othersNote(const PinnedFiles &pinned, const std::string &folder);

#endif
