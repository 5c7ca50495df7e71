// SPDX-License-Identifier: MIT
#include "xbmhost/module/filter_library.h"

#include "common/xbm_status.h"
#include "xbmhost/system/files.h"
#include "xbmhost/system/libraries.h"
#include "xbmhost/system/paths.h"

namespace {

// Loads the filter module from a file, finds its entry points by name and closes the library when
// its owner ends. open keeps the handle before it looks anything up, so a module that lacks an
// entry point stays loaded until the destructor runs. A separate function works out where a
// plug-in's module lies, starting from the folder of the plug-in's own library.
template <typename Function> bool lookUp(void *handle, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(librarySymbol(handle, name));
    return function != nullptr;
}

} // namespace

FilterLibrary::~FilterLibrary()
{
    // The handle is null when open was never called or could not load the library.
    if (handle_ != nullptr)
        closeLibrary(handle_);
}

bool FilterLibrary::open(const std::string &given, Failure &failure)
{
    // A bare file name would send the system searching its library path;
    // the caller meant a file.
    const std::string path = lastSeparator(given) == std::string::npos ? joinPath(".", given) : given;
    handle_ = openLibrary(path.c_str(), LibraryUse::Whole);
    if (handle_ == nullptr) {
        std::string why = libraryFailure();
        // The system repeats the path in front of its reason.
        if (why.compare(0, path.size() + 2, path + ": ") == 0)
            why.erase(0, path.size() + 2);
        failure = Failure{path, "cannot load the filter module: " + why, FLT_ERR_OPEN};
        return false;
    }
    // The first lookup that fails ends the chain, so the failure names one entry point even when
    // several are absent.
    const char *missing = nullptr;
    if (!lookUp(handle_, "fltInfo", entries_.info))
        missing = "fltInfo";
    else if (!lookUp(handle_, "fltLoad", entries_.load))
        missing = "fltLoad";
    else if (!lookUp(handle_, "fltSave", entries_.save))
        missing = "fltSave";
    if (missing != nullptr) {
        failure = Failure{path, std::string("the filter module has no entry point ") + missing,
                          FLT_ERR_NOT_THIS_FORMAT};
        return false;
    }
    return true;
}

std::string modulePathBesidePlugin(const void *anchor, const char *relativeDir, const char *fileName,
                                   const char *built)
{
    const std::string found = folderOfLibraryAt(anchor);
    const std::string installed = joinPath(joinPath(found.empty() ? std::string(1, '.') : found, relativeDir), fileName);
    // built is returned only when it is given and nothing exists at the installed path; with a
    // null built the installed path is returned whether or not a file is there.
    if (built != nullptr && !pathExists(installed.c_str()))
        return built;
    return installed;
}
