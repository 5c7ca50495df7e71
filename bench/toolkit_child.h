// SPDX-License-Identifier: MIT
// What the toolkit programs (pixbuf_reader.cpp, qt_reader.cpp) share: they
// load one XBM file through their toolkit's own API, in a process of their
// own so that the toolkit and the reader it picked are the only ones there,
// and report on standard output, one "key value" a line (toolkit_loads.h
// reads them).
#ifndef BENCH_TOOLKIT_CHILD_H
#define BENCH_TOOLKIT_CHILD_H

#include <chrono>
#include <cstdint>

namespace bench {

// A field of /proc/self/status in KiB (VmRSS, VmHWM); -1 when unknown.
long statusKiB(const char *field);

// Sets the high-water mark to the present resident size, so that VmHWM
// afterwards is the peak of what follows; false where the kernel refuses.
bool resetPeak();

inline double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Prints the checksum of a loaded image of packed rows (1 = black, most
// significant bit first, as bench/inputs.h folds them), its size and the
// reader that made it.
void reportImage(const char *reader, int32_t width, int32_t height, uint64_t checksum);

} // namespace bench

#endif
