// SPDX-License-Identifier: MIT
// What the module makes of one input file, written as one line of the
// agreement manifest:
//
//   NAME input=HASH info=STATUS WIDTHxHEIGHT load=STATUS rows=COUNT:HASH save=STATUS file=HASH
//
// input is the hash of the file's bytes; info is fltInfo's status and the
// size it gave; load is fltLoad's status for a descriptor of that size (8x1
// when fltInfo failed), and rows the number and hash of the rows delivered
// (with each row's index and flags); save is fltSave's status for an image
// of those rows, named as the input, and file the hash of what it wrote
// ("-" for both when fltLoad failed). Hashes are FNV-1a 64 in hex; statuses
// are their names in common/xbm_status.h.
#ifndef AGREEMENT_OUTCOME_LINE_H
#define AGREEMENT_OUTCOME_LINE_H

#include <filesystem>
#include <string>

namespace agreement {

struct Outcome {
    std::string line;
    // Empty, or what went wrong around the module: an input that cannot
    // be read, a callback given wrong arguments, a saved file not there.
    std::string trouble;
};

// Runs fltInfo, fltLoad and fltSave on input through the host kernel this
// program is linked with; the saved file goes in saveFolder and is removed.
Outcome outcomeOf(const std::string &name, const std::filesystem::path &input,
                  const std::filesystem::path &saveFolder);

// The value of the field "key=" of a manifest line, or "" without one.
std::string fieldOf(const std::string &line, const std::string &key);

} // namespace agreement

#endif
