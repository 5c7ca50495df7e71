// SPDX-License-Identifier: MIT
// What the fuzz targets treat as a crash: a status outside the table, a
// result that contradicts another, or a handle or buffer left behind.
#ifndef FUZZ_CHECKS_H
#define FUZZ_CHECKS_H

#include <stdint.h>

#include <string>

namespace fuzzchecks {

// Prints what went wrong and aborts, so that libFuzzer keeps the input.
[[noreturn]] void fail(const std::string &what);

inline void require(bool condition, const std::string &what)
{
    if (!condition)
        fail(what);
}

// The status is one of the table's.
void requireKnownStatus(int32_t status, const char *operation);

// No handle open, no allocation live, no bad free or handle in the
// in-memory kernel.
void requireKernelClean(const char *operation);

std::string statusText(int32_t status);

} // namespace fuzzchecks

// libFuzzer's entry point; replay_main.cpp calls it for gcc builds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

#endif
