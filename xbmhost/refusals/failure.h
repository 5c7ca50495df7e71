// SPDX-License-Identifier: MIT
// What went wrong, for the one line xbmtool prints per failure:
//   xbmtool: FILE: plain words (FLT_NAME, value)
#ifndef XBMHOST_FAILURE_H
#define XBMHOST_FAILURE_H

#include <cstdint>
#include <string>

struct Failure {
    std::string file;
    std::string words;
    int32_t status = 0;
};

// A failure whose words are the status table's message for status.
Failure statusFailure(const std::string &file, int32_t status);

// "what: the system's text for error", e.g. "cannot open: Permission denied".
Failure systemFailure(const std::string &file, const std::string &what, int error, int32_t status);

// The failure's words and its status, as every host gives them:
// "words (FLT_ERR_BAD_CONTENT, -37)". A status from outside the table (a
// foreign module's own) still gets its value, so that the line stays
// machine-readable.
std::string wordsAndStatus(const Failure &failure);

// Prints the failure's line on standard error.
void reportFailure(const Failure &failure);

// Prints "xbmtool: FILE: words", a note on a file that is no failure, on
// standard error.
void reportNote(const std::string &file, const std::string &words);

// Prints "xbmtool: words (try 'xbmtool --help')" on standard error.
void reportUsageError(const std::string &words);

#endif
