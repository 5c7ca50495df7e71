// SPDX-License-Identifier: MIT
#include <string.h>

#include "kernel/host_palettes.h"
#include "kernel/system_threads.h"

namespace {

// Interns palettes in a fixed table: creating one searches the used slots for equal content and
// appends only when none matches. Filled slots are never changed or removed, so a handle stays
// valid while the process runs. One lock covers search and append together, so two threads cannot
// add the same palette twice.
struct Palette {
    int32_t count;
    uint8_t entries[HOST_PALETTE_MAX_ENTRIES * 4];
};

// Under kernel::lockTables.
struct PaletteTable {
    int32_t used;
    Palette slots[HOST_PALETTE_SLOTS];
};

// Constant-initialised: nothing runs before the first call, and no guard.
PaletteTable table = {0, {}};

} // namespace

extern "C" HostPalette hostCreatePalette(const uint8_t *entries, int32_t count)
{
    if (entries == nullptr || count < 0 || count > HOST_PALETTE_MAX_ENTRIES)
        return 0;
    const size_t bytes = static_cast<size_t>(count) * 4;
    HostPalette palette = 0;
    kernel::lockTables();
    for (int32_t i = 0; i < table.used && palette == 0; ++i) {
        if (table.slots[i].count == count && memcmp(table.slots[i].entries, entries, bytes) == 0)
            palette = static_cast<HostPalette>(i + 1);
    }
    // A full table still finds palettes it holds; only new content gets 0.
    if (palette == 0 && table.used < HOST_PALETTE_SLOTS) {
        Palette &slot = table.slots[table.used];
        slot.count = count;
        memcpy(slot.entries, entries, bytes);
        // Slot 0 becomes handle 1, which keeps 0 free for failure.
        palette = static_cast<HostPalette>(++table.used);
    }
    kernel::unlockTables();
    return palette;
}

extern "C" int32_t hostPaletteEntries(HostPalette palette, uint8_t *entries, int32_t maxCount)
{
    int32_t count = -1;
    kernel::lockTables();
    if (palette != 0 && palette <= static_cast<HostPalette>(table.used)) {
        const Palette &slot = table.slots[palette - 1];
        // With 16 entries stored, a maxCount of 4 copies 4, 300 copies 16 and -1 copies none; the
        // result is 16 each time.
        const int32_t copied = maxCount < slot.count ? (maxCount < 0 ? 0 : maxCount) : slot.count;
        if (entries != nullptr && copied > 0)
            memcpy(entries, slot.entries, static_cast<size_t>(copied) * 4);
        count = slot.count;
    }
    kernel::unlockTables();
    return count;
}
