// SPDX-License-Identifier: MIT
// What the fuzz targets over libxbmhost's readers share: the module's own
// reading of the same bytes on the memory kernel, to hold the hosts'
// readings to, and the input as a stream or as a file, as those readers
// take it.
#ifndef HOST_INPUTS_H
#define HOST_INPUTS_H

#include <stdint.h>
#include <stdio.h>

#include <memory>
#include <string>

#include "host_calls.h"

namespace hostinputs {

// Images up to this many pixels are loaded as well, so that a run stays short.
constexpr int64_t kMostLoadedPixels = 1 << 16;

struct ModuleReading {
    int32_t infoStatus = 0;
    int32_t width = 0;
    int32_t height = 0;
    int elementBits = 0; // 8 or 16 when the header reads
    bool loaded = false;
    int32_t loadStatus = 0;
    hostcalls::Rows rows;
};

// fltInfo on bytes, the header's element size, and fltLoad with fltInfo's
// size when that is small enough; the kernel checked clean after each.
ModuleReading readWithModule(const std::string &bytes);

using Stream = std::unique_ptr<FILE, int (*)(FILE *)>;

// bytes open for reading as a stream over memory; bytes must outlive it.
Stream openStream(std::string &bytes);

// bytes written to the one scratch file of this process, for the readers
// that take a path; its path.
const std::string &writeScratchFile(const std::string &bytes);

} // namespace hostinputs

#endif
