// SPDX-License-Identifier: MIT
// The text of a Netpbm header and of plain rows, read as libnetpbm reads
// it (own_pbm.h): blanks are space, tab, LF and CR; "#" starts a comment
// that reads as the LF or CR ending it; a number is unsigned decimal, at
// most 2147483647, and ends at the one byte after its last digit.
#ifndef XBMTOOL_OWN_NETPBM_TEXT_H
#define XBMTOOL_OWN_NETPBM_TEXT_H

#include <cstdint>
#include <cstdio>
#include <string>

class NetpbmText {
  public:
    static constexpr int kEnd = -1;

    explicit NetpbmText(FILE *file) : file_(file) {}

    // The next byte, a comment read as the LF or CR that ends it; kEnd at
    // the end of the file or on a read error.
    int nextByte();
    // The next byte that is not blank.
    int nextWord();
    // A number after blanks and the byte that ends it; false with words
    // saying what is wrong, what naming the number ("width").
    bool readNumber(const std::string &what, int64_t &value, std::string &words);
    // "the file ends " and where, or the read error that stopped it.
    std::string endWords(const std::string &where) const;

  private:
    FILE *file_;
};

bool isNetpbmBlank(int byte);
bool isNetpbmDigit(int byte);
// "'c'" for a printable byte, else "byte 0xNN".
std::string netpbmByteText(int byte);

#endif
