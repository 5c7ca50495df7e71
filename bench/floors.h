// SPDX-License-Identifier: MIT
// The floors fltLoad and fltSave are measured against: the least work that
// moves the same bytes through the same system or kernel calls.
#ifndef BENCH_FLOORS_H
#define BENCH_FLOORS_H

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// read() in 64 KiB pieces to the end of the file, and nothing else.
bool plainReadLoop(const std::string &path);

// The line reader's contract through the POSIX host kernel, parsing
// nothing: per line a position query, a 255-byte hostRead, a search for
// the first line feed in what came back and a seek to just after it.
bool contractFloorLoop(const std::string &path);

// bytes written to path, opened as the kernel opens a file for writing
// (created or truncated), with one write() for all of them.
bool writeAtOnce(const std::string &path, const std::vector<char> &bytes);

// The same with one write() per piece of pieceBytes bytes.
bool writeInPieces(const std::string &path, const std::vector<char> &bytes, size_t pieceBytes);

} // namespace bench

#endif
