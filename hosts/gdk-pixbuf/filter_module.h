// SPDX-License-Identifier: MIT
// The module as the loader holds it: opened once, on first use, from
// beside the loader's own installed location, and kept for the life of the
// process (gdk-pixbuf never unloads a loader either).
#ifndef XBMPIXBUF_FILTER_MODULE_H
#define XBMPIXBUF_FILTER_MODULE_H

#include "xbmhost/module/filter_entries.h"
#include "xbmhost/refusals/failure.h"

// The module's entry points, or null with failure set when it cannot be
// opened.
const FilterEntries *filterModule(Failure &failure);

#endif
