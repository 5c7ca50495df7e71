// SPDX-License-Identifier: MIT
#include "xbmhost/refusals/image_signatures.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace {

// looksLikeBmp reaches furthest, up to index 17, which makes 18 bytes enough for each signature
// tested here.
constexpr size_t kSignatureBytes = 18;
constexpr size_t kDxfSniffBytes = 1024;

// The length is passed in because some signatures contain a NUL, where strlen would stop early.
// Testing it first keeps memcmp within the bytes that were really read from a short file.
bool startsWith(const unsigned char *bytes, size_t length, const char *signature, size_t signatureLength)
{
    return length >= signatureLength && std::memcmp(bytes, signature, signatureLength) == 0;
}

bool isNetpbmBlank(unsigned char c)
{
    // The range from tab to CR also takes in line feed, vertical tab and form feed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A BMP's file header is followed by a DIB header whose first four bytes
// give its size, one of a few known values; "BM" alone could open text.
bool looksLikeBmp(const unsigned char *bytes, size_t length)
{
    if (length < kSignatureBytes || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    // The size is stored lowest byte first: 28 00 00 00 in hex gives 40. Each byte is widened
    // before its shift, so that a high byte of 0x80 or more does not shift into the sign of an
    // int.
    const uint32_t dibSize = static_cast<uint32_t>(bytes[14]) | static_cast<uint32_t>(bytes[15]) << 8 |
                             static_cast<uint32_t>(bytes[16]) << 16 | static_cast<uint32_t>(bytes[17]) << 24;
    for (const uint32_t known : {12u, 40u, 52u, 56u, 64u, 108u, 124u}) {
        if (dibSize == known)
            return true;
    }
    return false;
}

ForeignFormat netpbmFormat(const unsigned char *bytes, size_t length)
{
    // The blank after the digit is required, so text that merely begins with "P1x" is not taken
    // for an image.
    if (length < 3 || bytes[0] != 'P' || !isNetpbmBlank(bytes[2]))
        return ForeignFormat::None;
    switch (bytes[1]) {
    // Each format has two digits, one for its plain text variant and one for its raw variant.
    case '1':
    case '4':
        return ForeignFormat::Pbm;
    case '2':
    case '5':
        return ForeignFormat::Pgm;
    case '3':
    case '6':
        return ForeignFormat::Ppm;
    default:
        return ForeignFormat::None;
    }
}

bool isDxfSeparator(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A view into the caller's buffer, without a NUL at its end. It is valid only as long as that
// buffer.
struct Token {
    const unsigned char *text;
    size_t length;
};

// Moves at past the token it returns, so repeated calls walk through the text. When only
// separators are left the token has length 0.
Token nextToken(const unsigned char *bytes, size_t length, size_t &at)
{
    while (at < length && isDxfSeparator(bytes[at]))
        ++at;
    const size_t start = at;
    while (at < length && !isDxfSeparator(bytes[at]))
        ++at;
    return Token{bytes + start, at - start};
}

// word must be given in upper case, because only the token's letters are converted: "Section"
// matches "SECTION", but no token with letters would match "section".
bool equalsIgnoringCase(Token token, const char *word)
{
    // Equal lengths also keep word[i] inside word in the loop below.
    if (token.length != std::strlen(word))
        return false;
    for (size_t i = 0; i < token.length; ++i) {
        unsigned char c = token.text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 'a' + 'A');
        if (c != static_cast<unsigned char>(word[i]))
            return false;
    }
    return true;
}

} // namespace

ForeignFormat foreignFormatOf(FILE *file)
{
    unsigned char bytes[kSignatureBytes] = {};
    std::rewind(file);
    // got may be less than the buffer for a short file, so the tests receive got and not the
    // buffer's size.
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);

    if (startsWith(bytes, got, "\x89PNG\r\n\x1a\n", 8))
        return ForeignFormat::Png;
    if (startsWith(bytes, got, "GIF87a", 6) || startsWith(bytes, got, "GIF89a", 6))
        return ForeignFormat::Gif;
    if (startsWith(bytes, got, "\xff\xd8\xff", 3))
        return ForeignFormat::Jpeg;
    if (looksLikeBmp(bytes, got))
        return ForeignFormat::Bmp;
    if (startsWith(bytes, got, "II*\0", 4) || startsWith(bytes, got, "MM\0*", 4) ||
        startsWith(bytes, got, "II+\0", 4) || startsWith(bytes, got, "MM\0+", 4))
        return ForeignFormat::Tiff;
    if (startsWith(bytes, got, "/* XPM */", 9) || startsWith(bytes, got, "! XPM2", 6))
        return ForeignFormat::Xpm;
    return netpbmFormat(bytes, got);
}

const char *foreignFormatName(ForeignFormat format)
{
    switch (format) {
    case ForeignFormat::Png:
        return "PNG";
    case ForeignFormat::Pbm:
        return "PBM";
    case ForeignFormat::Pgm:
        return "PGM";
    case ForeignFormat::Ppm:
        return "PPM";
    case ForeignFormat::Gif:
        return "GIF";
    case ForeignFormat::Jpeg:
        return "JPEG";
    case ForeignFormat::Bmp:
        return "BMP";
    case ForeignFormat::Tiff:
        return "TIFF";
    case ForeignFormat::Xpm:
        return "XPM";
    case ForeignFormat::None:
        break;
    }
    // None has no name, so callers must rule it out before they print the result.
    return nullptr;
}

bool encodeReads(ForeignFormat format)
{
    return format == ForeignFormat::Png || format == ForeignFormat::Pbm || format == ForeignFormat::Pgm ||
           format == ForeignFormat::Ppm;
}

bool opensLikeDxf(FILE *file)
{
    unsigned char bytes[kDxfSniffBytes];
    std::rewind(file);
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    size_t length = 0;
    // The tokens are looked for only ahead of the first NUL; a file that begins with one has no
    // token and is not DXF.
    while (length < got && bytes[length] != 0)
        ++length;

    size_t at = 0;
    const Token first = nextToken(bytes, length, at);
    if (first.length == 0)
        return false;
    if (equalsIgnoringCase(first, "999"))
        return true;
    // The second token is read only after the first has matched, and at already stands behind it.
    // "  0", a line feed and "section" therefore match.
    return equalsIgnoringCase(first, "0") && equalsIgnoringCase(nextToken(bytes, length, at), "SECTION");
}
