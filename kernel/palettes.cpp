#include <mutex>
#include <string.h>

#include "kernel/host_palettes.h"

namespace {

struct Palette {
    int32_t count;
    uint8_t entries[HOST_PALETTE_MAX_ENTRIES * 4];
};

struct PaletteTable {
    std::mutex lock;
    int32_t used = 0;
    Palette slots[HOST_PALETTE_SLOTS];
};

PaletteTable &table()
{
    static PaletteTable instance;
    return instance;
}

} // namespace

extern "C" HostPalette hostCreatePalette(const uint8_t *entries, int32_t count)
{
    if (entries == nullptr || count < 0 || count > HOST_PALETTE_MAX_ENTRIES)
        return 0;
    const size_t bytes = static_cast<size_t>(count) * 4;
    PaletteTable &t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    for (int32_t i = 0; i < t.used; ++i) {
        if (t.slots[i].count == count && memcmp(t.slots[i].entries, entries, bytes) == 0)
            return static_cast<HostPalette>(i + 1);
    }
    if (t.used == HOST_PALETTE_SLOTS)
        return 0;
    Palette &slot = t.slots[t.used];
    slot.count = count;
    memcpy(slot.entries, entries, bytes);
    return static_cast<HostPalette>(++t.used);
}

extern "C" int32_t hostPaletteEntries(HostPalette palette, uint8_t *entries, int32_t maxCount)
{
    PaletteTable &t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (palette == 0 || palette > static_cast<HostPalette>(t.used))
        return -1;
    const Palette &slot = t.slots[palette - 1];
    const int32_t copied = maxCount < slot.count ? (maxCount < 0 ? 0 : maxCount) : slot.count;
    if (entries != nullptr && copied > 0)
        memcpy(entries, slot.entries, static_cast<size_t>(copied) * 4);
    return slot.count;
}
