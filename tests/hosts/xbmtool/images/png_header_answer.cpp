// SPDX-License-Identifier: MIT
#include "png_header_answer.h"

#include <cstdio>
#include <cstdlib>

#include "images/png_header.h"
#include "png/libpng_answer.h"

namespace {

// An empty run is written as a dash, so the field is present even when there are no bytes.
void putHex(std::string &text, const uint8_t *bytes, size_t length)
{
    if (length == 0)
        text += '-';
    for (size_t i = 0; i < length; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
}

} // namespace

std::string headerReaderAnswer(const uint8_t *bytes, size_t length)
{
    PngHeader header;
    std::string problem;
    if (!readPngHeader(bytes, length, header, problem))
        return "refused " + problem;
    char line[128];
    std::snprintf(line, sizeof line, "header %u %u %d %d %d plte %d ", header.width, header.height,
                  header.bitDepth, header.colourType, header.interlaced ? 1 : 0, header.paletteEntries);
    std::string text = line;
    // Palette entries are 3 bytes each and lie one after another, so the whole table is read from
    // its first byte; with 0 entries the field is a dash.
    putHex(text, &header.palette[0][0], 3 * static_cast<size_t>(header.paletteEntries));
    // Alphas count only for colour type 3 and a key only for types 0 and 2. Key samples take four
    // digits at every depth: a grey key of 255 is written 00ff.
    if (header.colourType == 3 && header.alphaCount > 0) {
        text += " trns alpha ";
        putHex(text, header.alphas, static_cast<size_t>(header.alphaCount));
    } else if (header.hasKey && header.colourType == 0) {
        std::snprintf(line, sizeof line, " trns key %04x", header.key[0]);
        text += line;
    } else if (header.hasKey && header.colourType == 2) {
        std::snprintf(line, sizeof line, " trns key %04x%04x%04x", header.key[0], header.key[1], header.key[2]);
        text += line;
    } else {
        text += " trns none";
    }
    return text;
}

std::string libpngHeaderAnswer(const uint8_t *bytes, size_t length)
{
    char *answer = libpngAnswer(bytes, length, LIBPNG_HEADER);
    // No answer at all is not a refusal, and comparing it as one could hide a failure, so the
    // process stops.
    if (answer == nullptr)
        std::abort();
    std::string text = answer;
    std::free(answer);
    return text;
}

bool sameAnswer(const std::string &one, const std::string &other)
{
    // rfind from position 0 can match only at the start, so this tests a prefix without searching
    // the rest.
    return one == other || (one.rfind("refused", 0) == 0 && other.rfind("refused", 0) == 0);
}
