// SPDX-License-Identifier: MIT
// Other formats an input may be, told by its first bytes, so that a failure
// can name what the file is instead of what it is not.
#ifndef XBMHOST_IMAGE_SIGNATURES_H
#define XBMHOST_IMAGE_SIGNATURES_H

#include <cstdio>

enum class ForeignFormat { None, Png, Pbm, Pgm, Ppm, Gif, Jpeg, Bmp, Tiff, Xpm };

// The format whose signature file starts with: PNG, GIF, JPEG, BMP and TIFF
// by their magic bytes, netpbm's P1 to P6 followed by a blank, XPM by its
// "/* XPM */" or "! XPM2" opening. Reads from the start.
ForeignFormat foreignFormatOf(FILE *file);

// "PNG", "PBM", ...; null for None.
const char *foreignFormatName(ForeignFormat format);

// Whether xbmtool encode reads the format itself (PNG, PBM, PGM and PPM).
bool encodeReads(ForeignFormat format);

// Whether the module's fltInfo takes file for drawing-exchange (DXF) text:
// within the first 1024 bytes, up to a NUL, the first token (separated by
// space, tab, CR or LF) is 999, or 0 followed by SECTION, in any case.
bool opensLikeDxf(FILE *file);

#endif
