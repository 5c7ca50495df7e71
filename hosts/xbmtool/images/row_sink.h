// SPDX-License-Identifier: MIT
// Decoded output written row by row, so that memory stays at a row's worth
// whatever the height. Rows are 1 bit per pixel, most significant bit first,
// a set bit black, padding bits clear.
#ifndef XBMTOOL_ROW_SINK_H
#define XBMTOOL_ROW_SINK_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "xbmhost/refusals/failure.h"

class RowSink {
  public:
    virtual ~RowSink() = default;
    virtual bool begin(int32_t width, int32_t height, Failure &failure) = 0;
    virtual bool writeRow(const uint8_t *row, Failure &failure) = 0;
    virtual bool finish(Failure &failure) = 0;
};

// Binary PBM (P4). name is the output's name in failures.
std::unique_ptr<RowSink> makePbmSink(FILE *stream, const std::string &name);
// 1-bit greyscale PNG.
std::unique_ptr<RowSink> makePngSink(FILE *stream, const std::string &name);

#endif
