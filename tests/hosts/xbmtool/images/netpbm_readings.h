// SPDX-License-Identifier: MIT
// A Netpbm file read through a reader as the tool reads it, for holding the
// own readers to libnetpbm's: up to the header's refusal, the size checks
// every image passes, or the first row refused.
#ifndef XBMTOOL_TESTS_NETPBM_READINGS_H
#define XBMTOOL_TESTS_NETPBM_READINGS_H

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "xbmhost/refusals/failure.h"
#include "images/image_source.h"

struct Reading {
    bool opened = false;
    int64_t width = 0;
    int64_t height = 0;
    uint64_t leastBytes = 0;
    bool sizeRefused = false;
    int64_t rowsRead = 0;
    std::string rows;
    Failure failure;
};

// How far a reader got with a file.
enum class Outcome { Reads, SizeRefused, HeaderRefused, RowsRefused };

// Opens a reader on the stream, named name, taking the stream over.
using OpenReader = std::function<std::unique_ptr<ImageSource>(const std::string &name, FILE *, Failure &)>;

// A stream over content, as the tool hands its readers one.
FILE *streamOver(const std::string &content);

Reading readWith(const OpenReader &open, const std::string &name, const std::string &content);
Outcome outcomeOf(const Reading &reading);

// Expects own to have read what netpbm read, failing alike: the same file
// and status, one line that begins as netpbm's words do up to their ": ".
void expectSameReading(const Reading &own, const Reading &netpbm, const std::string &name);

#endif
