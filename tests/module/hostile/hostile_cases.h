// SPDX-License-Identifier: MIT
// The crafted XBM files of the hostile-file tests, each with the results
// fltInfo and fltLoad must give for it. Shared by the in-memory run and the
// xbmtool run.
#ifndef HOSTILE_CASES_H
#define HOSTILE_CASES_H

#include <stdint.h>

#include <string>
#include <vector>

namespace hostile {

struct Expected {
    int32_t status;
    int32_t width = 0; // for fltInfo successes
    int32_t height = 0;
    uint32_t size = 0;
};

struct LoadCase {
    int32_t width;
    int32_t height;
    int32_t status;
    size_t rows;
    bool checkRows = false;
    std::vector<uint8_t> everyRow{}; // each delivered row's bytes, when checked
};

struct HostileCase {
    const char *name;
    std::string text;
    Expected info;
    std::vector<LoadCase> loads;
};

std::vector<HostileCase> hostileCases();

// XBM text of the usual shape: the three header lines of a width x height
// image named h, the array opening and nothing after the brace.
std::string header(const std::string &width, const std::string &height, const std::string &type = "char");

// A good 16 x 2 file of four lines, every line of it read by fltLoad.
std::string goodFile();

std::string repeat(const std::string &piece, size_t times);

} // namespace hostile

#endif
