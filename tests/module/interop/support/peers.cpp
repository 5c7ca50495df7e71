// SPDX-License-Identifier: MIT
#include "peers.h"

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace interop {

// Searches PATH for the helper programs the tests depend on and tells how strictly a missing one
// is to be treated. The search tries every directory for one name before it turns to the next, so
// the order of the names outranks the order of the directories.
bool peersRequired()
{
    const char *value = getenv("XBM_REQUIRE_PEERS");
    return value != nullptr && strcmp(value, "1") == 0;
}

std::string findProgram(const std::vector<std::string> &names)
{
    const char *pathVariable = getenv("PATH");
    const std::string path = pathVariable != nullptr ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    for (const std::string &name : names) {
        size_t start = 0;
        // The bound is inclusive so that a trailing colon counts: with "/bin:" (size 5) start
        // becomes 5, and the empty last entry is still searched as the current directory.
        while (start <= path.size()) {
            size_t end = path.find(':', start);
            if (end == std::string::npos)
                end = path.size();
            const std::string dir = end > start ? path.substr(start, end - start) : ".";
            const std::string candidate = dir + "/" + name;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
            start = end + 1;
        }
    }
    return "";
}

std::string missingPeerMessage(const std::string &peer, const std::string &package)
{
    return peer + " is not available; install the Debian package " + package;
}

} // namespace interop
