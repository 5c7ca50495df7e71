// SPDX-License-Identifier: MIT
#include "images/own_netpbm_text.h"

#include <cerrno>
#include <climits>
#include <cstring>

bool isNetpbmBlank(int byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

bool isNetpbmDigit(int byte)
{
    return byte >= '0' && byte <= '9';
}

std::string netpbmByteText(int byte)
{
    char text[16];
    if (byte > ' ' && byte < 0x7F)
        std::snprintf(text, sizeof text, "'%c'", byte);
    else
        std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned>(byte));
    return text;
}

int NetpbmText::nextByte()
{
    int byte = std::getc(file_);
    if (byte == '#') {
        do
            byte = std::getc(file_);
        while (byte != EOF && byte != '\n' && byte != '\r');
    }
    return byte == EOF ? kEnd : byte;
}

int NetpbmText::nextWord()
{
    int byte = nextByte();
    while (isNetpbmBlank(byte))
        byte = nextByte();
    return byte;
}

bool NetpbmText::readNumber(const std::string &what, int64_t &value, std::string &words)
{
    int byte = nextWord();
    if (byte == kEnd) {
        words = endWords("before its " + what);
        return false;
    }
    if (!isNetpbmDigit(byte)) {
        words = "the " + what + " is not an unsigned decimal number: " + netpbmByteText(byte) +
                " stands where its first digit should";
        return false;
    }
    value = 0;
    while (isNetpbmDigit(byte)) {
        value = value * 10 + (byte - '0');
        if (value > INT_MAX) {
            words = "the " + what + " is more than " + std::to_string(INT_MAX);
            return false;
        }
        byte = nextByte();
    }
    if (byte == kEnd) {
        words = endWords("right after its " + what + ", with no byte to end the number");
        return false;
    }
    return true;
}

std::string NetpbmText::endWords(const std::string &where) const
{
    if (std::ferror(file_))
        return std::string("reading stopped ") + where + ": " + std::strerror(errno);
    return "the file ends " + where;
}
