// SPDX-License-Identifier: MIT
#include "images/lazy_library.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "xbmhost/system/libraries.h"

namespace {

// The system's reason, without the file name it often starts with.
const char *openingReason(const char *soname)
{
    const char *error = libraryFailure();
    const size_t length = std::strlen(soname);
    if (std::strncmp(error, soname, length) == 0 && std::strncmp(error + length, ": ", 2) == 0)
        return error + length + 2;
    return error;
}

} // namespace

bool LazyLibrary::available()
{
    std::call_once(opened_, [this] {
        handle_ = openLibrary(soname_, LibraryUse::OnDemand);
        if (handle_ == nullptr)
            std::snprintf(failure_, sizeof failure_, "cannot load %s, needed %s: %s", soname_, use_,
                          openingReason(soname_));
    });
    return handle_ != nullptr;
}

void *LazyLibrary::required(const char *name)
{
    if (!available()) {
        std::fprintf(stderr, "xbmtool: %s\n", failure_);
        std::exit(1);
    }
    void *address = librarySymbol(handle_, name);
    if (address == nullptr) {
        std::fprintf(stderr, "xbmtool: %s has no function %s, needed %s\n", soname_, name, use_);
        std::exit(1);
    }
    return address;
}
