// SPDX-License-Identifier: MIT
// What the tool makes of each PNG in tests/hosts/xbmtool/images/png/, as its libpng
// reader on Linux makes it: one line per file, written on Linux and checked
// against the PNG reader of every system.
//   NAME rows WIDTH HEIGHT HEX       the rows, packed, as hexadecimal
//   NAME size-refused WIDTH HEIGHT N the tool's size checks stop it, the
//                                    reader saying N bytes could hold it
//   NAME refused - - -               the reader refuses it
#ifndef XBMTOOL_TESTS_PNG_MANIFEST_H
#define XBMTOOL_TESTS_PNG_MANIFEST_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "xbmhost/refusals/failure.h"
#include "images/image_source.h"

struct PngOutcome {
    std::string name;
    std::string kind; // "rows", "size-refused" or "refused"
    int64_t width = 0;
    int64_t height = 0;
    std::string rows;        // packed rows as hexadecimal, for "rows"
    uint64_t leastBytes = 0; // for "size-refused"
    Failure failure;         // for "refused": why
};

// The fixtures' pattern: which pixels are black.
bool fixturePatternBlack(int x, int y);
// A row of it, packed.
std::vector<uint8_t> fixturePatternRow(int width, int y);

// Its name, for test names and failures.
void PrintTo(const PngOutcome &outcome, std::ostream *os);

// Reads the image of content through source (already opened, or null when
// opening failed with failure) as the tool would: the size checks, then
// every row.
PngOutcome readThrough(std::unique_ptr<ImageSource> source, const Failure &failure, uint64_t fileBytes);

std::string manifestLine(const PngOutcome &outcome);

// The manifest's lines as outcomes; an empty list when it cannot be read.
std::vector<PngOutcome> readManifest(const std::string &path);

std::string readWholeFile(const std::string &path);

#endif
