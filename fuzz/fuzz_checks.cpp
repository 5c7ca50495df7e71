// SPDX-License-Identifier: MIT
#include "fuzz_checks.h"

#include <stdio.h>
#include <stdlib.h>

#include "common/xbm_status.h"
#include "kernel/memory/memory_kernel.h"

namespace fuzzchecks {

// Reached through require() from the checks; abort() ends the process without running destructors
// or flushing streams, hence the explicit flush.
void fail(const std::string &what)
{
    fprintf(stderr, "xbm fuzz check failed: %s\n", what.c_str());
    fflush(stderr);
    abort();
}

// Gives the number and its name, or says that the table has none, so it can also describe the very
// status requireKnownStatus() rejects.
std::string statusText(int32_t status)
{
    const char *name = fltStatusName(status);
    return std::to_string(status) +
           (name != nullptr ? std::string(" ") + name : std::string(" (not in the table)"));
}

void requireKnownStatus(int32_t status, const char *operation)
{
    require(fltStatusName(status) != nullptr, std::string(operation) + " returned " + statusText(status));
}

void requireKernelClean(const char *operation)
{
    // The first count that is not zero ends the process, so a single leak is reported per run.
    const memkernel::Stats &stats = memkernel::stats();
    require(stats.openHandles == 0, std::string(operation) + " left a handle open");
    require(stats.liveAllocations == 0, std::string(operation) + " left an allocation live");
    require(stats.badFrees == 0, std::string(operation) + " freed what it did not allocate");
    require(stats.badHandles == 0, std::string(operation) + " used a handle that was not open");
}

} // namespace fuzzchecks
