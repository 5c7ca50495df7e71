// SPDX-License-Identifier: MIT
// A pixbuf written as XBM through fltSave, thresholded as xbmtool encode
// thresholds a PNG of the same pixels: alpha composited on white, black
// below mid-grey.
#ifndef XBMPIXBUF_PIXBUF_SAVING_H
#define XBMPIXBUF_PIXBUF_SAVING_H

#include <cstdio>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "xbmhost/refusals/failure.h"

// Whether gdk_pixbuf_save takes the option key ("x_hot", "y_hot").
bool saveOptionKnown(const char *key);

// Writes pixbuf to out, with the options keys and values (null-terminated
// lists, or null). The image is named after the file out writes, when it
// is one; else "noname". False with failure set on failure.
bool savePixbuf(FILE *out, GdkPixbuf *pixbuf, char **keys, char **values, Failure &failure);

#endif
