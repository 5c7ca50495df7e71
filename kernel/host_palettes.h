/* SPDX-License-Identifier: MIT */
/* What the host kernel offers beyond the eight services: reading back
 * a palette that hostCreatePalette made. C-clean. */
#ifndef HOST_PALETTES_H
#define HOST_PALETTES_H

#include <stdint.h>

#include "host/host_kernel.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Palettes are interned by content: equal entries give the same handle, so
 * however many loads run, the table never grows past the distinct palettes.
 * Handle 0 is never valid; hostCreatePalette returns it when the entries
 * cannot be held. */
#define HOST_PALETTE_MAX_ENTRIES 256
#define HOST_PALETTE_SLOTS 64

/* Copies up to maxCount 4-byte entries of palette into entries; returns the
 * palette's entry count, or -1 for an unknown handle. */
HOST_KERNEL_API int32_t hostPaletteEntries(HostPalette palette, uint8_t *entries, int32_t maxCount);

#ifdef __cplusplus
}
#endif

#endif
