// SPDX-License-Identifier: MIT
// gdk-pixbuf's XBM loader as a peer, called in-process.
#ifndef INTEROP_PIXBUF_PEER_H
#define INTEROP_PIXBUF_PEER_H

#include <string>

#include "bitmap.h"

namespace interop {

// Whether this program was built with gdk-pixbuf and its XBM loader is
// registered.
bool pixbufXbmAvailable();

// gdk_pixbuf_new_from_file of path; black pixels are those with red, green
// and blue all 0, white all 255; anything else is an error.
bool readWithPixbuf(const std::string &path, Bitmap *image, std::string *error);

} // namespace interop

#endif
