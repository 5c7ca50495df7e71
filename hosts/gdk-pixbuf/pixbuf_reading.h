// SPDX-License-Identifier: MIT
// An XBM file read by the module into an RGB pixbuf, black and white, with
// the hot spot libX11 would read as the options x_hot and y_hot.
#ifndef XBMPIXBUF_PIXBUF_READING_H
#define XBMPIXBUF_PIXBUF_READING_H

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "xbmhost/refusals/failure.h"

// The file open as fd, read through a path to it that the module opens
// itself (/proc/self/fd/N: the file the caller opened, even if renamed or
// removed since). Null with failure set when it cannot be read.
GdkPixbuf *readXbmDescriptor(int fd, Failure &failure);

// The file at path; null with failure set when it cannot be read.
GdkPixbuf *readXbmPath(const char *path, Failure &failure);

// The failure's GError: its words and status as xbmtool words them.
void setPixbufError(GError **error, const Failure &failure);

#endif
