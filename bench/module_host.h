// SPDX-License-Identifier: MIT
// The built module driven as the hosts drive it (xbmhost/module): loaded
// with FilterLibrary, rows loaded through loadRows and saved through
// saveRows, files reached through the POSIX host kernel the benchmark
// links, with the kernel's write buffering on for saves, as xbmtool has it.
#ifndef BENCH_MODULE_HOST_H
#define BENCH_MODULE_HOST_H

#include <cstdint>
#include <functional>
#include <string>

#include "xbmhost/module/filter_library.h"

namespace bench {

// The module at path, open while this lives. Throws when it cannot be
// loaded or lacks an entry point.
class FilterModule {
  public:
    explicit FilterModule(const std::string &path);
    const FilterEntries &entries() const
    {
        return library_.entries();
    }

  private:
    FilterLibrary library_;
};

struct LoadOutcome {
    int32_t status = 0;
    int32_t rows = 0;
    uint64_t checksum = 0; // foldRow over every delivered row
    std::string problem;   // what the host found wrong (rows out of order, too few, no palette), or ""
};

struct InfoOutcome {
    int32_t status = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Opens path through the kernel, asks fltInfo about it and closes it.
InfoOutcome infoXbm(const FilterModule &module, const std::string &path);

// Loads path into a width x height bitmap as the hosts load it (loadRows:
// rows checked for order and count, read through the palette, padding
// cleared); each row is folded into a checksum as it arrives.
LoadOutcome loadXbm(const FilterModule &module, const std::string &path, int32_t width, int32_t height);

// fltLoad with a bare callback that folds each row as the module delivers
// it, padding bits as they come: what the fltLoad rows time, so that they
// measure the module alone (loadRows' work per row adds about 1% to a large
// load's instructions and 3% to a small file's time), and what the small
// files are checked with against libX11's bytes.
LoadOutcome loadXbmBare(const FilterModule &module, const std::string &path, int32_t width, int32_t height);

// Fills row (rowBytes bytes, most significant bit first) with row index.
using RowSource = std::function<void(int32_t index, uint8_t *row)>;

// The write buffer saves use unless told otherwise (see --write-buffer).
constexpr uint32_t kDefaultWriteBuffer = 1024 * 1024;

// Saves a width x height image whose rows come from source, with the
// kernel buffering writes in writeBufferBytes (0: unbuffered). A write
// failure the kernel kept past fltSave's own checks (the last flush, in
// hostClose), or a save that asked for fewer rows than the height, makes
// the result FLT_ERR_WRITE even when fltSave succeeded.
int32_t saveXbm(const FilterModule &module, const std::string &path, int32_t width, int32_t height,
                const RowSource &source, uint32_t writeBufferBytes = kDefaultWriteBuffer);

} // namespace bench

#endif
