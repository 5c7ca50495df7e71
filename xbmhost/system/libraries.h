// SPDX-License-Identifier: MIT
// Shared libraries opened while a host runs: the filter module, and, for
// xbmtool, libpng and libnetpbm on first use. posix/libraries.cpp: dlopen
// and dlsym; win32/libraries.cpp: LoadLibraryW and GetProcAddress.
#ifndef XBMHOST_LIBRARIES_H
#define XBMHOST_LIBRARIES_H

#include <string>

// How a library is opened.
enum class LibraryUse {
    // Every function bound at once, so that a missing one fails the open;
    // kept mapped after it is closed, since the process ends soon after and
    // unmapping it would be work for nothing.
    Whole,
    // Functions bound when first called.
    OnDemand,
};

// The library at path; a name without a slash is looked for where the
// system looks for libraries. Its own symbols stay out of the others'
// reach. Null on failure, and libraryFailure() then says why.
void *openLibrary(const char *path, LibraryUse use);

// The address of the library's symbol name; null when it has none.
void *librarySymbol(void *library, const char *name);

// Why the last openLibrary failed, in the system's words, which often begin
// with the path given and ": "; never null.
const char *libraryFailure();

void closeLibrary(void *library);

// The folder of the loaded library (or program) that holds address, so
// that a plug-in finds what it installs beside itself; empty when the
// system cannot tell.
std::string folderOfLibraryAt(const void *address);

#endif
