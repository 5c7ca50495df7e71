// SPDX-License-Identifier: MIT
#include "filter_module.h"

#include <mutex>
#include <string>

#include "xbmhost/module/filter_library.h"

// Set by the build: the module's folder relative to the loader's installed
// folder, and for the loader of the build tree alone, the built module.
#ifndef XBMPIXBUF_MODULE_RELATIVE_DIR
#define XBMPIXBUF_MODULE_RELATIVE_DIR "../../../xbmflt"
#endif
#ifndef XBMPIXBUF_MODULE_FILE_NAME
#define XBMPIXBUF_MODULE_FILE_NAME "libxbmflt.so"
#endif

namespace {

// Where the loader's folder is found from.
const char kAnchor = 0;

std::string modulePath()
{
#ifdef XBMPIXBUF_BUILT_MODULE
    const char *built = XBMPIXBUF_BUILT_MODULE;
#else
    const char *built = nullptr;
#endif
    return modulePathBesidePlugin(&kAnchor, XBMPIXBUF_MODULE_RELATIVE_DIR, XBMPIXBUF_MODULE_FILE_NAME, built);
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
