// SPDX-License-Identifier: MIT
#include <string.h>

#include "common/xbm_status.h"
#include "host/host_kernel.h"
#include "read/xbm_read.h"

namespace {

constexpr char kDefine[] = "#define";
constexpr size_t kDefineLength = sizeof kDefine - 1;
constexpr char kBitsSuffix[] = "_bits";

bool isTokenSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Finds the next token at or after *cursor; returns its length (0: none) and
// leaves *cursor at its first character.
size_t nextToken(const char **cursor)
{
    const char *p = *cursor;
    while (*p != '\0' && isTokenSeparator(*p))
        ++p;
    *cursor = p;
    size_t length = 0;
    while (p[length] != '\0' && !isTokenSeparator(p[length]))
        ++length;
    return length;
}

// Whether word occurs wholly inside the first limit bytes of text.
bool occursBefore(const char *text, size_t limit, const char *word)
{
    const size_t wordLength = strlen(word);
    for (size_t i = 0; i + wordLength <= limit; ++i) {
        if (memcmp(text + i, word, wordLength) == 0)
            return true;
    }
    return false;
}

// One "#define" line: takes the image name from the first macro that has an
// underscore, and the width or height from a macro ending in _width or
// _height.
int32_t readDefine(const char *afterDefine, XbmHeader *header)
{
    const char *cursor = afterDefine;
    const size_t nameLength = nextToken(&cursor);
    if (nameLength == 0)
        return FLT_SUCCESS;
    const char *macro = cursor;
    cursor += nameLength;

    const char *valueText = cursor;
    if (nextToken(&valueText) == 0)
        return FLT_SUCCESS;
    const int32_t value = xbmParseInteger(valueText, nullptr);

    size_t underscore = nameLength;
    while (underscore > 0 && macro[underscore - 1] != '_')
        --underscore;
    if (underscore == 0)
        return FLT_SUCCESS;
    const size_t prefixLength = underscore - 1;
    const char *suffix = macro + underscore;
    const size_t suffixLength = nameLength - underscore;

    if (header->name == nullptr) {
        char *name = static_cast<char *>(hostAlloc(static_cast<uint32_t>(prefixLength + 1)));
        if (name == nullptr)
            return FLT_ERR_TEXT_MEMORY;
        memcpy(name, macro, prefixLength);
        name[prefixLength] = '\0';
        header->name = name;
    }

    if (suffixLength == 5 && memcmp(suffix, "width", 5) == 0)
        header->width = value;
    else if (suffixLength == 6 && memcmp(suffix, "height", 6) == 0)
        header->height = value;
    return FLT_SUCCESS;
}

// Reads lines until the pixel array opens.
int32_t scanHeader(int32_t handle, XbmHeader *header)
{
    char line[XBM_LINE_BUFFER_SIZE];
    // The name comes from a line of at most 255 characters, so name + "_bits"
    // always fits.
    char bitsName[XBM_LINE_BUFFER_SIZE + sizeof kBitsSuffix];
    int32_t lineStart = 0;

    for (;;) {
        int32_t status = xbmReadLine(handle, line, XBM_LINE_BUFFER_SIZE, &lineStart);
        if (status != FLT_SUCCESS)
            return status;

        const char *define = strstr(line, kDefine);
        if (define != nullptr) {
            status = readDefine(define + kDefineLength, header);
            if (status != FLT_SUCCESS)
                return status;
            continue;
        }
        if (header->name == nullptr)
            continue;

        const size_t nameLength = strlen(header->name);
        memcpy(bitsName, header->name, nameLength);
        memcpy(bitsName + nameLength, kBitsSuffix, sizeof kBitsSuffix);
        const char *declared = strstr(line, bitsName);
        if (declared == nullptr)
            continue;

        // Only the text ahead of the array's name says its type, so that a
        // name such as "shortcut" does not decide it.
        const size_t typeLength = static_cast<size_t>(declared - line);
        if (occursBefore(line, typeLength, "short"))
            header->elementType = 0;
        else if (occursBefore(line, typeLength, "char"))
            header->elementType = 1;
        else
            return FLT_ERR_NOT_THIS_FORMAT;

        const char *brace = strchr(line, '{');
        while (brace == nullptr) {
            status = xbmReadLine(handle, line, XBM_LINE_BUFFER_SIZE, &lineStart);
            if (status != FLT_SUCCESS)
                return status;
            brace = strchr(line, '{');
        }
        header->dataOffset = lineStart + static_cast<int32_t>(brace - line) + 1;

        if (header->width == 0 || header->height == 0)
            return FLT_ERR_NOT_THIS_FORMAT;
        return FLT_SUCCESS;
    }
}

} // namespace

int32_t xbmReadHeader(int32_t handle, XbmHeader *header)
{
    *header = XbmHeader{};
    const int32_t startPosition = hostSeek(handle, 0, HOST_SEEK_CUR);
    if (startPosition < 0 || hostSeek(handle, 0, HOST_SEEK_SET) < 0)
        return FLT_ERR_SEEK;

    const int32_t status = scanHeader(handle, header);

    hostSeek(handle, startPosition, HOST_SEEK_SET);
    if (header->name != nullptr)
        hostFree(header->name);
    header->name = nullptr;
    return status;
}
