// SPDX-License-Identifier: MIT
// A minimal host for the built module: loads it with dlopen and drives
// fltInfo, fltLoad and fltSave through the POSIX host kernel it links, with
// the kernel's write buffering on for saves, as xbmtool has it.
#ifndef BENCH_MODULE_HOST_H
#define BENCH_MODULE_HOST_H

#include <cstdint>
#include <functional>
#include <string>

#include "entry/flt_entry.h"

namespace bench {

struct FilterModule {
    void *library = nullptr;
    FltInfoFunction info = nullptr;
    FltLoadFunction load = nullptr;
    FltSaveFunction save = nullptr;
};

// Throws when the module cannot be loaded or lacks an entry point.
FilterModule openFilterModule(const std::string &path);

struct LoadOutcome {
    int32_t status = 0;
    int32_t rows = 0;
    uint64_t checksum = 0; // foldRow over every delivered row
};

struct InfoOutcome {
    int32_t status = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Opens path through the kernel, asks fltInfo about it and closes it.
InfoOutcome infoXbm(const FilterModule &module, const std::string &path);

// Loads path into a width x height bitmap; each row goes to a callback that
// folds it into a checksum.
LoadOutcome loadXbm(const FilterModule &module, const std::string &path, int32_t width, int32_t height);

// Fills row (rowBytes bytes, most significant bit first) with row index.
using RowSource = std::function<void(int32_t index, uint8_t *row)>;

// The write buffer saves use unless told otherwise (see --write-buffer).
constexpr uint32_t kDefaultWriteBuffer = 1024 * 1024;

// Saves a width x height image whose rows come from source, with the
// kernel buffering writes in writeBufferBytes (0: unbuffered). A write
// failure the kernel kept past fltSave's own checks (the last flush, in
// hostClose) makes the result FLT_ERR_WRITE even when fltSave succeeded.
int32_t saveXbm(const FilterModule &module, const std::string &path, int32_t width, int32_t height,
                const RowSource &source, uint32_t writeBufferBytes = kDefaultWriteBuffer);

} // namespace bench

#endif
