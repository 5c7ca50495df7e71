// SPDX-License-Identifier: MIT
// netpbm's and ImageMagick's XBM converters as peers, run as processes.
#ifndef INTEROP_NETPBM_PEER_H
#define INTEROP_NETPBM_PEER_H

#include <string>

#include "bitmap.h"

namespace interop {

// Paths of the programs, "" when not installed.
std::string xbmtopbmProgram();
std::string pbmtoxbmProgram();
// ImageMagick 6's convert, found by its versioned names first: a `convert`
// earlier on PATH may be some other program.
std::string convertProgram();

// xbmtopbm of xbmPath, parsed; on failure false and the reason in *error.
// *pbm receives the program's output as it was.
bool readWithXbmtopbm(const std::string &xbmPath, Bitmap *image, std::string *pbm, std::string *error);

enum class PbmtoxbmFlavour { x11, x10 };

// pbmtoxbm (-x10 for the 16-bit flavour) of pbmPath, written to xbmPath.
bool writeWithPbmtoxbm(const std::string &pbmPath, PbmtoxbmFlavour flavour, const std::string &xbmPath,
                       std::string *error);

// convert pbmPath xbmPath.
bool writeWithConvert(const std::string &pbmPath, const std::string &xbmPath, std::string *error);

} // namespace interop

#endif
