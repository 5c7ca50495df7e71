// SPDX-License-Identifier: MIT
// Loading libxbmflt the way the toolkit does: dlopen, then dlsym of the
// three entry points.
#ifndef XBMTOOL_FILTER_MODULE_H
#define XBMTOOL_FILTER_MODULE_H

#include <string>

#include "entry/flt_entry.h"
#include "xbmhost/refusals/failure.h"

class FilterModule {
  public:
    FilterModule() = default;
    FilterModule(const FilterModule &) = delete;
    FilterModule &operator=(const FilterModule &) = delete;
    ~FilterModule();

    // Loads the module named by explicitPath when it is not empty, else the
    // one XBMTOOL_MODULE names, else the first of the folders that
    // system/module_folders.h gives that holds one.
    bool load(const std::string &explicitPath, Failure &failure);

    FltInfoFunction info = nullptr;
    FltLoadFunction loadImage = nullptr;
    FltSaveFunction save = nullptr;

  private:
    void *handle_ = nullptr;
};

#endif
