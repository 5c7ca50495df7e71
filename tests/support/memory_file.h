// SPDX-License-Identifier: MIT
// Opening test text on the in-memory kernel.
#ifndef MEMORY_FILE_H
#define MEMORY_FILE_H

#include <stdint.h>

#include <string>

#include "kernel/memory/memory_kernel.h"

namespace memkernel {

// Starts a fresh kernel that holds bytes under path and returns a handle
// open for reading, positioned at offset at. Counters start from zero
// afterwards, so a planned fault counts only the code under test.
inline int32_t openBytes(const std::string &bytes, int32_t at = 0, const char *path = "test.xbm")
{
    reset();
    putFile(path, bytes);
    const int32_t handle = hostOpen(path, HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle >= 0 && at != 0)
        hostSeek(handle, at, HOST_SEEK_SET);
    // Forget the calls made here; keep the open handle.
    Stats &counters = const_cast<Stats &>(stats());
    for (int &n : counters.calls)
        n = 0;
    counters.fileCalls.clear();
    return handle;
}

} // namespace memkernel

#endif
