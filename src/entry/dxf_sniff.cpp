// SPDX-License-Identifier: MIT
#include <string.h>

#include "entry/xbm_entry.h"
#include "host/host_kernel.h"

namespace {

// Tells whether a file begins like a DXF drawing, so that fltInfo can refuse it before trying to
// read an XBM header. One block from the start of the file is cut at its first NUL and split into
// tokens at blanks and line ends. A first token of 999, or 0 followed by SECTION, counts as a
// match. After a match the file is back at its start; after a mismatch it stays where the read
// left it.
constexpr int32_t kSniffSize = 1024;

bool isSniffSeparator(uint8_t c)
{
    return c == 0x20 || c == 0x09 || c == 0x0A || c == 0x0D;
}

struct Token {
    const uint8_t *text;
    int32_t length;
};

// The next token at or after *at within length bytes; length 0 when none.
Token nextToken(const uint8_t *bytes, int32_t length, int32_t *at)
{
    int32_t i = *at;
    while (i < length && isSniffSeparator(bytes[i]))
        ++i;
    const int32_t start = i;
    while (i < length && !isSniffSeparator(bytes[i]))
        ++i;
    *at = i;
    return Token{bytes + start, i - start};
}

// Only the token's letters are folded, so word must be given in upper case.
bool equalsIgnoringCase(Token token, const char *word)
{
    int32_t i = 0;
    for (; i < token.length && word[i] != '\0'; ++i) {
        uint8_t c = token.text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<uint8_t>(c - 'a' + 'A');
        if (c != static_cast<uint8_t>(word[i]))
            return false;
    }
    // Both must end together: against "999", neither "99" nor "9990" matches.
    return i == token.length && word[i] == '\0';
}

bool opensLikeDxf(const uint8_t *bytes, int32_t length)
{
    int32_t at = 0;
    const Token first = nextToken(bytes, length, &at);
    if (first.length == 0)
        return false;
    if (equalsIgnoringCase(first, "999"))
        return true;
    if (!equalsIgnoringCase(first, "0"))
        return false;
    return equalsIgnoringCase(nextToken(bytes, length, &at), "SECTION");
}

} // namespace

bool xbmLooksLikeDxf(const InfoRequest *request)
{
    uint8_t *buffer = static_cast<uint8_t *>(hostAlloc(kSniffSize));
    if (buffer == nullptr)
        return false;

    hostSeek(request->fileHandle, 0, HOST_SEEK_SET);
    int32_t got = hostRead(request->fileHandle, buffer, kSniffSize);
    // A failed read counts as empty text, which yields no token and so no match.
    if (got < 0 || got > kSniffSize)
        got = 0;
    // The text ends at the first NUL among the bytes read.
    const void *nul = memchr(buffer, 0, static_cast<size_t>(got));
    const int32_t length =
        nul == nullptr ? got : static_cast<int32_t>(static_cast<const uint8_t *>(nul) - buffer);

    const bool dxf = opensLikeDxf(buffer, length);
    if (dxf)
        hostSeek(request->fileHandle, 0, HOST_SEEK_SET);
    hostFree(buffer);
    return dxf;
}
