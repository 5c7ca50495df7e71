// SPDX-License-Identifier: MIT
// Shared libraries opened on first use. The tool calls libpng and libnetpbm
// through functions of their own names and prototypes (lazy_png.cpp,
// lazy_netpbm.cpp) that forward to the library's, so that a run that reads
// and writes no PNG or PBM never loads either library and the dynamic
// linker binds nothing of theirs at start-up.
#ifndef XBMTOOL_LAZY_LIBRARY_H
#define XBMTOOL_LAZY_LIBRARY_H

#include <mutex>

class LazyLibrary {
  public:
    // soname is the file name dlopen looks for; use ends the failure text's
    // "needed ...", e.g. "for PNG images". Both must outlive the object.
    constexpr LazyLibrary(const char *soname, const char *use) : soname_(soname), use_(use) {}
    LazyLibrary(const LazyLibrary &) = delete;
    LazyLibrary &operator=(const LazyLibrary &) = delete;

    // Whether the library is loaded. The first call tries to open it, and
    // later calls give the same answer without trying again.
    bool available();

    // Why the library is not available: a line without a newline that names
    // it and gives dlopen's reason. Empty while it is, or before the first
    // call to available().
    const char *failure() const
    {
        return failure_;
    }

    // The address of the library's function called name. When the library
    // or the function is missing, a line on stderr says which and the
    // process exits with status 1: callers that can report a missing
    // library otherwise ask available() first.
    void *required(const char *name);

  private:
    const char *soname_;
    const char *use_;
    std::once_flag opened_;
    void *handle_ = nullptr;
    char failure_[512] = "";
};

// The library's own function called name, typed as the declaration of name
// that the caller's header gives; for a static local, so that the look-up
// happens once.
#define XBMTOOL_LAZY_FUNCTION(library, name) reinterpret_cast<decltype(&name)>((library).required(#name))

#endif
