// SPDX-License-Identifier: MIT
// Which libxbmflt xbmtool loads: the one asked for, or the installed one.
#ifndef XBMTOOL_FILTER_MODULE_H
#define XBMTOOL_FILTER_MODULE_H

#include <string>

#include "xbmhost/module/filter_entries.h"
#include "xbmhost/module/filter_library.h"
#include "xbmhost/refusals/failure.h"

class FilterModule {
  public:

    // Loads the module named by explicitPath when it is not empty, else the
    // one XBMTOOL_MODULE names, else the first of the folders that
    // system/module_folders.h gives that holds one.
    bool load(const std::string &explicitPath, Failure &failure);

    const FilterEntries &entries() const { return library_.entries(); }

  private:
    FilterLibrary library_;
};

#endif
