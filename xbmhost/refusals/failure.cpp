// SPDX-License-Identifier: MIT
#include "xbmhost/refusals/failure.h"

#include <cstdio>
#include <cstring>

#include "common/xbm_status.h"

// Builds failures from a status or a system error number and prints them as single lines. The
// status table may return null for a message or a name, so statusFailure and wordsAndStatus
// substitute fixed words before a string is built from it.
Failure statusFailure(const std::string &file, int32_t status)
{
    const char *message = fltStatusMessage(status);
    return Failure{file, message != nullptr ? message : "the module reported an unknown status", status};
}

Failure systemFailure(const std::string &file, const std::string &what, int error, int32_t status)
{
    // The caller passes errno's saved value, as later calls may change errno. The text is copied
    // at once because strerror may reuse its buffer.
    return Failure{file, what + ": " + std::strerror(error), status};
}

std::string wordsAndStatus(const Failure &failure)
{
    const char *name = fltStatusName(failure.status);
    return failure.words + " (" + (name != nullptr ? name : "unknown status") + ", " +
           std::to_string(failure.status) + ")";
}

void reportFailure(const Failure &failure)
{
    std::fprintf(stderr, "xbmtool: %s: %s\n", failure.file.c_str(), wordsAndStatus(failure).c_str());
}

void reportNote(const std::string &file, const std::string &words)
{
    std::fprintf(stderr, "xbmtool: %s: %s\n", file.c_str(), words.c_str());
}

void reportUsageError(const std::string &words)
{
    std::fprintf(stderr, "xbmtool: %s (try 'xbmtool --help')\n", words.c_str());
}
