// SPDX-License-Identifier: MIT
#include "commands/filter_module.h"

#include <cstdlib>

#include "common/xbm_status.h"
#include "xbmhost/system/files.h"
#include "system/libraries.h"
#include "system/module_folders.h"
#include "xbmhost/system/paths.h"

namespace {

#ifndef XBMTOOL_MODULE_FILE_NAME
#define XBMTOOL_MODULE_FILE_NAME "libxbmflt.so"
#endif

std::string findInstalled()
{
    std::string folders[kModuleFolders];
    moduleFolders(folders);
    std::string candidate;
    for (const std::string &folder : folders) {
        candidate = joinPath(folder, XBMTOOL_MODULE_FILE_NAME);
        if (pathExists(candidate.c_str()))
            return candidate;
    }
    // None exists: name the installed location, the last, in the error.
    return candidate;
}

template <typename Function> bool lookUp(void *handle, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(librarySymbol(handle, name));
    return function != nullptr;
}

} // namespace

FilterModule::~FilterModule()
{
    if (handle_ != nullptr)
        closeLibrary(handle_);
}

bool FilterModule::load(const std::string &explicitPath, Failure &failure)
{
    std::string path = explicitPath;
    if (path.empty()) {
        const char *fromEnvironment = std::getenv("XBMTOOL_MODULE");
        path = fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : findInstalled();
    }
    // A bare file name would send dlopen searching the system's library
    // path; the user meant a file.
    if (lastSeparator(path) == std::string::npos)
        path = joinPath(".", path);

    handle_ = openLibrary(path.c_str(), LibraryUse::Whole);
    if (handle_ == nullptr) {
        std::string why = libraryFailure();
        // The system repeats the path in front of its reason.
        if (why.compare(0, path.size() + 2, path + ": ") == 0)
            why.erase(0, path.size() + 2);
        failure = Failure{path, "cannot load the filter module: " + why, FLT_ERR_OPEN};
        return false;
    }
    const char *missing = nullptr;
    if (!lookUp(handle_, "fltInfo", info))
        missing = "fltInfo";
    else if (!lookUp(handle_, "fltLoad", loadImage))
        missing = "fltLoad";
    else if (!lookUp(handle_, "fltSave", save))
        missing = "fltSave";
    if (missing != nullptr) {
        failure = Failure{path, std::string("the filter module has no entry point ") + missing,
                          FLT_ERR_NOT_THIS_FORMAT};
        return false;
    }
    return true;
}
