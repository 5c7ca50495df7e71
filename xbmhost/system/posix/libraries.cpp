// SPDX-License-Identifier: MIT
#include "xbmhost/system/libraries.h"

#include <dlfcn.h>

#include "xbmhost/system/paths.h"

// Opens libraries and finds symbols through dlopen and dlsym, and uses dladdr to tell which folder
// loaded code came from.
void *openLibrary(const char *path, LibraryUse use)
{
    const int binding = use == LibraryUse::Whole ? RTLD_NOW | RTLD_NODELETE : RTLD_LAZY;
    return dlopen(path, binding | RTLD_LOCAL);
}

void *librarySymbol(void *library, const char *name)
{
    return dlsym(library, name);
}

const char *libraryFailure()
{
    const char *error = dlerror();
    // dlerror clears its message on returning it, so a second call without a new failure gets the
    // fallback.
    return error != nullptr ? error : "unknown reason";
}

void closeLibrary(void *library)
{
    dlclose(library);
}

std::string folderOfLibraryAt(const void *address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return "";
    return folderPart(info.dli_fname);
}
