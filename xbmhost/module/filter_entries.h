// SPDX-License-Identifier: MIT
// The module's three entry points as a host holds them: looked up in the
// loaded library (filter_library.h), or, where nothing is loaded at run
// time (WebAssembly), the module's own functions linked in.
#ifndef XBMHOST_FILTER_ENTRIES_H
#define XBMHOST_FILTER_ENTRIES_H

#include "entry/flt_entry.h"

struct FilterEntries {
    FltInfoFunction info = nullptr;
    FltLoadFunction load = nullptr;
    FltSaveFunction save = nullptr;
};

#endif
