// SPDX-License-Identifier: MIT
// fltSave with its prepare, get-row and finish callbacks: the host's image,
// already 1 bit per pixel, served one row at a time as the module asks.
#ifndef XBMHOST_ROW_SAVING_H
#define XBMHOST_ROW_SAVING_H

#include <cstdint>
#include <string>

#include "xbmhost/module/filter_entries.h"
#include "xbmhost/refusals/failure.h"

// Where the rows come from. Called from inside fltSave: nothing may unwind
// through the module, so it does not throw.
class RowSupplier {
  public:
    virtual ~RowSupplier() = default;
    // Fills row, ceil(width / 8) bytes, most significant bit first, a set
    // bit black, with row index; false, with failure set, ends the save.
    virtual bool fillRow(int32_t index, uint8_t *row, Failure &failure) = 0;
};

struct SaveOutcome {
    int32_t status = 0; // fltSave's
    // The host's side ended the save (its supplier, rows asked for out of
    // order, no memory for a row): failure says so, and is status. Otherwise
    // a failing status is the module's own.
    bool hostFailed = false;
    Failure failure;
    int32_t rowsServed = 0; // a successful save served every row
};

// The failure of a save that succeeded without serving every row.
Failure shortSaveFailure(const std::string &name, int32_t rowsServed, int32_t height);

// Saves the width x height image of supplier to path (fltSave names the
// image after it), every value complemented when invert is set. Failures
// name name. Padding bits of the rows are cleared before the module sees
// them: they are no pixels.
SaveOutcome saveRows(const FilterEntries &module, const char *path, const std::string &name, int32_t width,
                     int32_t height, bool invert, RowSupplier &supplier);

#endif
