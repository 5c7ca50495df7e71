// SPDX-License-Identifier: MIT
#include "toolkit_child.h"

#include <cstdio>
#include <cstring>

namespace bench {

// Reads one figure of this process from /proc/self/status, resets its peak memory through
// /proc/self/clear_refs, and prints an image's facts as lines of a key and its values.
long statusKiB(const char *field)
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long kib = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // The colon keeps a field from matching a longer name that begins with it.
        if (std::strncmp(line, field, length) == 0 && line[length] == ':' &&
            std::sscanf(line + length + 1, "%ld", &kib) == 1)
            break;
    }
    std::fclose(status);
    return kib;
}

bool resetPeak()
{
    // "5" resets the peak resident size (proc(5), clear_refs).
    FILE *refs = std::fopen("/proc/self/clear_refs", "w");
    if (refs == nullptr)
        return false;
    const bool ok = std::fputs("5", refs) >= 0;
    // The text is buffered until fclose, so its result counts too; it is called first so that the
    // file is closed either way.
    return std::fclose(refs) == 0 && ok;
}

void reportImage(const char *reader, int32_t width, int32_t height, uint64_t checksum)
{
    std::printf("reader %s\nsize %d %d\nchecksum %llu\n", reader, width, height,
                static_cast<unsigned long long>(checksum));
}

} // namespace bench
