// SPDX-License-Identifier: MIT
// The module loaded as the toolkit loads it: the library opened, its three
// entry points looked up, the library closed when this ends.
#ifndef XBMHOST_FILTER_LIBRARY_H
#define XBMHOST_FILTER_LIBRARY_H

#include <string>

#include "xbmhost/module/filter_entries.h"
#include "xbmhost/refusals/failure.h"

class FilterLibrary {
  public:
    FilterLibrary() = default;
    FilterLibrary(const FilterLibrary &) = delete;
    FilterLibrary &operator=(const FilterLibrary &) = delete;
    ~FilterLibrary();

    // Opens the module at path, a file (a bare name is taken as one in the
    // working folder, never searched for along the system's library path),
    // and looks up fltInfo, fltLoad and fltSave. On failure says why, in
    // the failure of that path.
    bool open(const std::string &path, Failure &failure);

    const FilterEntries &entries() const { return entries_; }

  private:
    void *handle_ = nullptr;
    FilterEntries entries_;
};

// Where a plug-in finds the module: relativeDir/fileName from the folder of
// the plug-in's own library (the one that holds anchor), as it is
// installed; else, when nothing is there, built (the module the plug-in was
// built with, for its tests in the build tree; null for none). No variable
// of the environment is asked: a toolkit's program must not be sent to
// another library by its environment.
std::string modulePathBesidePlugin(const void *anchor, const char *relativeDir, const char *fileName,
                                   const char *built);

#endif
