// SPDX-License-Identifier: MIT
// encode --hot-spot: the two lines "#define NAME_x_hot X" and
// "#define NAME_y_hot Y" put into the text that fltSave wrote, right after
// its height line, where XWriteBitmapFile puts them; every other byte
// stays as the module wrote it. The lines and their place are
// hotSpotLines' (hot_spot_text.h); this is the rewrite of the file.
#ifndef XBMTOOL_HOT_SPOT_LINES_H
#define XBMTOOL_HOT_SPOT_LINES_H

#include <cstdint>
#include <string>

#include "xbmhost/refusals/failure.h"

// Rewrites the file fileName of the folder open as folderFd, which must be
// the working folder: the lines go into a copy in a temporary file beside
// it, which is then copied back over it, so that the file keeps what the
// module gave it (its permissions), in pieces of a fixed size. outName is
// the output's name in failures.
bool addHotSpotLines(int folderFd, const std::string &fileName, int32_t x, int32_t y,
                     const std::string &outName, Failure &failure);

#endif
