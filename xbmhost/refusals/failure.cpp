// SPDX-License-Identifier: MIT
#include "xbmhost/refusals/failure.h"

#include <cstdio>
#include <cstring>

#include "common/xbm_status.h"

Failure statusFailure(const std::string &file, int32_t status)
{
    const char *message = fltStatusMessage(status);
    return Failure{file, message != nullptr ? message : "the module reported an unknown status", status};
}

Failure systemFailure(const std::string &file, const std::string &what, int error, int32_t status)
{
    return Failure{file, what + ": " + std::strerror(error), status};
}

void reportFailure(const Failure &failure)
{
    // A status from outside the table (a foreign module's own) still gets
    // its value printed, so that the line stays machine-readable.
    const char *name = fltStatusName(failure.status);
    std::fprintf(stderr, "xbmtool: %s: %s (%s, %d)\n", failure.file.c_str(), failure.words.c_str(),
                 name != nullptr ? name : "unknown status", static_cast<int>(failure.status));
}

void reportNote(const std::string &file, const std::string &words)
{
    std::fprintf(stderr, "xbmtool: %s: %s\n", file.c_str(), words.c_str());
}

void reportUsageError(const std::string &words)
{
    std::fprintf(stderr, "xbmtool: %s (try 'xbmtool --help')\n", words.c_str());
}
