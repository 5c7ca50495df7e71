/* SPDX-License-Identifier: MIT */
/* What libpng makes of a PNG, as one line of text, so that the PNG readers
 * of the hosts that do without libpng (the page's png.js, the Windows
 * build's header reader) can be compared with it byte for byte.
 *
 * Image: what xbmtool's libpng reader does (hosts/xbmtool/images/
 * png_source.cpp): png_read_info, then every row, and no png_read_end, so
 * that a chunk after the image data is never seen. The line is
 *   image W H DEPTH COLOURTYPE INTERLACE plte N RRGGBB... trns T HEX
 *         rows HEX bits HEX
 * where plte lists the palette libpng keeps for a palette image (N 0 and
 * "-" for the others), trns is "none", "alpha" and the palette's alphas, or
 * "key" and the grey or red, green and blue samples (4 hex digits each),
 * as png_get_tRNS gives them to the tool; rows are the samples as stored,
 * row after row (interlaced images put together), and bits the 1-bit
 * image the tool makes at its default threshold, rows of (W + 7) / 8 bytes,
 * 1 for black.
 *
 * Header: png_read_info alone, what the Windows reader's header reader
 * stands for:
 *   header W H DEPTH COLOURTYPE INTERLACE plte N RRGGBB... trns T HEX
 *
 * Either way a refusal is "refused " and libpng's message. Files that
 * declare more samples than deflate can make of their bytes are refused
 * before anything is allocated, as the tool refuses them. */
#ifndef XBM_FUZZ_PNG_LIBPNG_ANSWER_H
#define XBM_FUZZ_PNG_LIBPNG_ANSWER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum LibpngQuestion { LIBPNG_HEADER = 0, LIBPNG_IMAGE = 1 };

/* The answer for the length bytes at bytes, in a string that the caller
 * frees; NULL when there is no memory for it. */
char *libpngAnswer(const unsigned char *bytes, size_t length, enum LibpngQuestion question);

#ifdef __cplusplus
}
#endif

#endif
