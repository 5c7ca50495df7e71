// SPDX-License-Identifier: MIT
#include "commands/filter_module.h"

#include <cstdlib>

#include "common/xbm_status.h"
#include "xbmhost/system/files.h"
#include "system/module_folders.h"
#include "xbmhost/system/paths.h"

namespace {

#ifndef XBMTOOL_MODULE_FILE_NAME
// A default only: a build that defines the name itself keeps its own.
#define XBMTOOL_MODULE_FILE_NAME "libxbmflt.so"
#endif

std::string findInstalled()
{
    std::string folders[kModuleFolders];
    moduleFolders(folders);
    std::string candidate;
    // The order of folders is the order of preference. Existence alone decides, so a file that is
    // found but fails to load does not send the search on to the next folder.
    for (const std::string &folder : folders) {
        candidate = joinPath(folder, XBMTOOL_MODULE_FILE_NAME);
        if (pathExists(candidate.c_str()))
            return candidate;
    }
    // None exists: name the installed location, the last, in the error.
    return candidate;
}

} // namespace

bool FilterModule::load(const std::string &explicitPath, Failure &failure)
{
    std::string path = explicitPath;
    if (path.empty()) {
        const char *fromEnvironment = std::getenv("XBMTOOL_MODULE");
        // A variable set to nothing counts as unset and leads to the search.
        path = fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : findInstalled();
    }
    return library_.open(path, failure);
}
