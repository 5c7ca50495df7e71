// SPDX-License-Identifier: MIT
#include "commands/filter_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "common/xbm_status.h"

namespace {

// Where the module sits relative to an installed bin/, set by the build.
#ifndef XBMTOOL_MODULE_RELATIVE_DIR
#define XBMTOOL_MODULE_RELATIVE_DIR "../lib"
#endif
#ifndef XBMTOOL_MODULE_FILE_NAME
// Finds the filter module's shared library, opens it and fills the three entry point pointers that
// commands call through. load settles on a single path first, from its argument, the environment
// or the folder search, and then opens it, so a failure can name the path tried. The library stays
// open until the FilterModule is destroyed, so the pointers must not be used after that.
#define XBMTOOL_MODULE_FILE_NAME "libxbmflt.so"
#endif

std::string executableFolder()
{
    std::vector<char> path(4096);
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0)
        return ".";
    const std::string exe(path.data(), static_cast<size_t>(length));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

std::string findBesideExecutable()
{
    const std::string folder = executableFolder();
    const std::string candidates[] = {
        folder + "/" XBMTOOL_MODULE_FILE_NAME,
        folder + "/" XBMTOOL_MODULE_RELATIVE_DIR "/" XBMTOOL_MODULE_FILE_NAME,
    };
    for (const std::string &candidate : candidates) {
        if (access(candidate.c_str(), F_OK) == 0)
            return candidate;
    }
    // Neither exists: name the installed location in the error.
    return candidates[1];
}

template <typename Function> bool lookUp(void *handle, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

} // namespace

FilterModule::~FilterModule()
{
    if (handle_ != nullptr)
        dlclose(handle_);
}

bool FilterModule::load(const std::string &explicitPath, Failure &failure)
{
    std::string path = explicitPath;
    if (path.empty()) {
        const char *fromEnvironment = std::getenv("XBMTOOL_MODULE");
        path =
            fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : findBesideExecutable();
    }
    // A bare file name would send dlopen searching the system's library
    // path; the user meant a file.
    if (path.find('/') == std::string::npos)
        path = "./" + path;

    // Kept mapped by dlclose: the process ends soon after, and the unmapping
    // would be work for nothing.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle_ == nullptr) {
        const char *error = dlerror();
        std::string why = error != nullptr ? error : "unknown reason";
        // dlerror repeats the path in front of its reason.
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
