// SPDX-License-Identifier: MIT
// libX11 as a peer: XReadBitmapFileData needs no display; XWriteBitmapFile
// reads the pixels back from a server-side pixmap, so writing runs against a
// private Xvfb server that XServer starts and stops.
#ifndef INTEROP_X11_PEER_H
#define INTEROP_X11_PEER_H

#include <sys/types.h>

#include <stdio.h>

#include <string>

#include "bitmap.h"

namespace interop {

// Whether this test program was built with libX11.
bool x11Available();

// XReadBitmapFileData of path; on failure false and the reason in *error.
// The hot spot is -1, -1 when the file defines none.
bool readWithXlib(const std::string &path, Bitmap *image, int *xHot, int *yHot, std::string *error);

// The Xvfb program, or "" when it is not installed.
std::string xvfbProgram();

// An Xvfb server on a display number the server picks itself (-displayfd),
// so parallel test runs never compete for one.
class XServer {
  public:
    XServer();
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // "" once the server runs and a connection is open, otherwise why not.
    const std::string &error() const
    {
        return error_;
    }

    // XWriteBitmapFile of image; xHot and yHot -1 write no hot spot.
    bool writeBitmap(const std::string &path, const Bitmap &image, int xHot, int yHot, std::string *error);

  private:
    pid_t pid_ = -1;
    void *display_ = nullptr;
    FILE *log_ = nullptr;
    std::string error_;
};

} // namespace interop

#endif
