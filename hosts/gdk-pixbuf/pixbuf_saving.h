// SPDX-License-Identifier: MIT
// A pixbuf written as XBM through fltSave, thresholded as xbmtool encode
// thresholds a PNG of the same pixels: alpha composited on white, black
// below mid-grey.
#ifndef XBMPIXBUF_PIXBUF_SAVING_H
#define XBMPIXBUF_PIXBUF_SAVING_H

#include <cstdio>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "xbmhost/refusals/failure.h"

// Whether gdk_pixbuf_save takes the option key ("x_hot", "y_hot").
bool saveOptionKnown(const char *key);

// Where the XBM text goes: false, with errno set when known, when it
// cannot take bytes.
using TextSink = bool (*)(const char *bytes, size_t size, void *context);

// Writes pixbuf's XBM text to sink, with the options keys and values
// (null-terminated lists, or null), the image named after the file name
// outName by the module's rule, or "noname" for none. False with failure
// set on failure.
bool savePixbuf(TextSink sink, void *context, const std::string &outName, GdkPixbuf *pixbuf, char **keys,
                char **values, Failure &failure);

// The name of the file out writes, "" when it is no named file.
std::string outputFileName(FILE *out);

#endif
