// SPDX-License-Identifier: MIT
// PBM read and written by the tool itself, for systems without libnetpbm.
// The reader takes what libnetpbm's pbm_readpbminit and
// pbm_readpbmrow_packed take and refuses what they refuse, so that a file
// gives the same rows, or fails, on every system:
//   - "P1" or "P4", then the width and the height as unsigned decimal
//     numbers, each after any run of space, tab, LF and CR, and each ended
//     by the one byte after its last digit (the raster of a P4 starts right
//     after that byte, whatever it is);
//   - "#" wherever a byte of the header after "P1" or "P4", or of plain
//     rows, is read starts a comment, which reads as the LF or CR that
//     ends it;
//   - a number above 2147483647 is refused, and so is a width or height
//     above 2147483637, which libnetpbm leaves room beyond;
//   - plain rows are '0' and '1' between any such blanks; raw rows are
//     packed bytes, their padding bits cleared here;
//   - nothing after the last row is read.
// PGM and PPM are read as libnetpbm's ppm_readppminit and ppm_readppmrow
// read them, by the same rules for the text:
//   - "P2", "P3", "P5" or "P6", the width, the height and the maxval, which
//     is 1 to 65535; a width above 178956970 (a row of three ints per pixel
//     in an int) and a height above 2147483645 are refused;
//   - plain samples are such numbers, none above the maxval, each ended by
//     a byte (so a file may not end right after its last digit);
//   - raw samples are one byte, or two most significant first for a maxval
//     above 255, none above the maxval.
// The writer gives libnetpbm's raw PBM: "P4\nW H\n" and the packed rows;
// needing nothing of libnetpbm, it is every system's PBM writer.
#ifndef XBMTOOL_OWN_PBM_H
#define XBMTOOL_OWN_PBM_H

#include <cstdio>
#include <memory>
#include <string>

#include "xbmhost/refusals/failure.h"
#include "images/image_source.h"
#include "images/row_sink.h"

// As openPbmSource: takes the stream over, closing it on every path; name
// is the input's name in failures, which are FLT_ERR_BAD_CONTENT and say
// "not a readable PBM image: " and what is wrong.
std::unique_ptr<ImageSource> openOwnPbmSource(const std::string &name, FILE *file, Failure &failure);

// As openPnmSource.
std::unique_ptr<ImageSource> openOwnPnmSource(const std::string &name, FILE *file, const ToneRule &tone,
                                              Failure &failure);

// As makePbmSink.
std::unique_ptr<RowSink> makeOwnPbmSink(FILE *stream, const std::string &name);

#endif
