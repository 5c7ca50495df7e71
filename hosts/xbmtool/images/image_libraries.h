// SPDX-License-Identifier: MIT
// Whether the image libraries, opened on first use (lazy_png.cpp,
// lazy_netpbm.cpp), can be had. The PNG and PBM readers and writers ask
// first, so that a missing library is their one failure line.
#ifndef XBMTOOL_IMAGE_LIBRARIES_H
#define XBMTOOL_IMAGE_LIBRARIES_H

// Null once the library is loaded; else why it cannot be, as a line without
// a newline that names it and gives dlopen's reason. The first call tries
// to open it.
const char *libpngMissing();
const char *libnetpbmMissing();

#endif
