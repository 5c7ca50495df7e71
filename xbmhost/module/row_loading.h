// SPDX-License-Identifier: MIT
// fltLoad with its row callback: each row the module delivers, checked to
// come in order and turned to the hosts' one form (most significant bit
// first, a set bit black whatever the palette says, padding bits clear),
// goes where the host wants it.
#ifndef XBMHOST_ROW_LOADING_H
#define XBMHOST_ROW_LOADING_H

#include <cstdint>
#include <string>

#include "xbmhost/module/filter_entries.h"
#include "xbmhost/refusals/failure.h"

// Where the rows go. Called from inside fltLoad: nothing may unwind through
// the module, so neither function throws.
class RowReceiver {
  public:
    virtual ~RowReceiver() = default;
    // The ceil(width / 8) bytes that row index is written to.
    virtual uint8_t *rowPlace(int32_t index) = 0;
    // Row index is in its place; false, with failure set, ends the load.
    virtual bool rowDone(int32_t index, Failure &failure) = 0;
};

struct LoadOutcome {
    int32_t status = 0; // fltLoad's, or the failure's when the host stopped it
    // The host's side ended the load, or the module broke its rules (rows
    // out of order, too few, no palette): failure says so. Otherwise a
    // failing status is the module's own, for the host to explain.
    bool hostFailed = false;
    Failure failure;
};

// Loads the width x height image at path (the path fltLoad opens; failures
// name name) into receiver. The palette is read back from the host kernel
// (hostPaletteEntries).
LoadOutcome loadRows(const FilterEntries &module, const char *path, const std::string &name, int32_t width,
                     int32_t height, RowReceiver &receiver);

#endif
