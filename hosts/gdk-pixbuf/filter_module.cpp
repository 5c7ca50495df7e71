// SPDX-License-Identifier: MIT
#include "filter_module.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "xbmhost/module/filter_library.h"
#include "xbmhost/system/files.h"
#include "xbmhost/system/paths.h"

// Set by the build: the module's folder relative to the loader's installed
// folder, and for the loader of the build tree alone, the built module.
#ifndef XBMPIXBUF_MODULE_RELATIVE_DIR
#define XBMPIXBUF_MODULE_RELATIVE_DIR "../../../xbmflt"
#endif
#ifndef XBMPIXBUF_MODULE_FILE_NAME
#define XBMPIXBUF_MODULE_FILE_NAME "libxbmflt.so"
#endif

namespace {

// The folder this loader was loaded from.
std::string loaderFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&loaderFolder), &info) == 0 || info.dli_fname == nullptr)
        return ".";
    return folderPart(info.dli_fname);
}

std::string modulePath()
{
    const std::string installed =
        joinPath(joinPath(loaderFolder(), XBMPIXBUF_MODULE_RELATIVE_DIR), XBMPIXBUF_MODULE_FILE_NAME);
#ifdef XBMPIXBUF_BUILT_MODULE
    // No environment variable picks the module: a GTK program's loaders
    // must not be redirected to another library by its environment.
    if (!pathExists(installed.c_str()))
        return XBMPIXBUF_BUILT_MODULE;
#endif
    return installed;
}

struct OpenedModule {
    FilterLibrary library;
    bool opened = false;
    Failure failure;
};

} // namespace

const FilterEntries *filterModule(Failure &failure)
{
    static OpenedModule module;
    static std::once_flag once;
    std::call_once(once, [] { module.opened = module.library.open(modulePath(), module.failure); });
    if (!module.opened) {
        failure = module.failure;
        return nullptr;
    }
    return &module.library.entries();
}
