// SPDX-License-Identifier: MIT
// The hot spot of an XBM file as libX11's XReadBitmapFileData reads it, in
// a file of its own: Xlib's macros (Bool, Status) break Qt's and
// GoogleTest's headers.
#ifndef XBMQT_TESTS_X11_HOT_SPOT_H
#define XBMQT_TESTS_X11_HOT_SPOT_H

// False when libX11 cannot read the file; -1 for a coordinate not defined.
bool x11HotSpot(const char *path, int &x, int &y);

#endif
