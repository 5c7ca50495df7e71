// SPDX-License-Identifier: MIT
#include "plain_row_reader.h"

#include <string.h>

#include "common/xbm_status.h"
#include "host/host_kernel.h"
#include "read/xbm_read.h"

namespace plainrows {
namespace {

// Decodes one row of text numbers into bytes, fetching a new line only when the current one has no
// more to give. The helper here mirrors the low bits of a value, so 0x01 over 8 bits becomes 0x80,
// and readRow passes each value through it before storing. The row starts as zeros, so bytes not
// reached before a failed line read stay zero.
uint32_t reversed(uint32_t value, int bits)
{
    uint32_t r = 0;
    for (int bit = 0; bit < bits; ++bit)
        r |= ((value >> bit) & 1u) << (bits - 1 - bit);
    return r;
}

} // namespace

int32_t readRow(int32_t handle, int32_t rowBytes, bool wide, std::vector<uint8_t> *row)
{
    row->assign(rowBytes > 0 ? static_cast<size_t>(rowBytes) : 0, 0);
    char line[XBM_LINE_BUFFER_SIZE];
    int32_t lineStart = 0;
    const char *cursor = line;
    bool needLine = true;
    bool commaAfterLast = false;
    for (int32_t c = 0; c < rowBytes;) {
        if (needLine) {
            const int32_t status = xbmReadLine(handle, line, XBM_LINE_BUFFER_SIZE, &lineStart);
            if (status != FLT_SUCCESS)
                return status;
            cursor = line;
            needLine = false;
        }
        const char *end = cursor;
        const auto value = static_cast<uint32_t>(xbmParseInteger(cursor, &end));
        const char *comma = strchr(cursor, ',');
        if (end == cursor) {
            // A comment closed on the line is passed over, "//" ends the
            // line; anything else goes up to and past its comma.
            const char *text = cursor;
            while (*text == ' ')
                ++text;
            if (text[0] == '/' && text[1] == '/') {
                needLine = true;
                continue;
            }
            const char *close = text[0] == '/' && text[1] == '*' ? strstr(text + 2, "*/") : nullptr;
            if (close != nullptr)
                cursor = close + 2;
            else if (comma != nullptr)
                cursor = comma + 1;
            else
                needLine = true;
            continue;
        }
        const auto at = static_cast<size_t>(c);
        if (wide) {
            // The value 0x0001 becomes 0x8000 and is stored as 0x80, then 0x00. With an odd
            // rowBytes the last value's second byte is dropped.
            const uint32_t bits = reversed(value & 0xFFFFu, 16);
            (*row)[at] = static_cast<uint8_t>(bits >> 8);
            if (c + 1 < rowBytes)
                (*row)[at + 1] = static_cast<uint8_t>(bits);
        } else {
            (*row)[at] = static_cast<uint8_t>(reversed(value & 0xFFu, 8));
        }
        commaAfterLast = comma != nullptr;
        if (comma != nullptr)
            cursor = comma + 1;
        else if (c < rowBytes - 1)
            needLine = true;
        c += wide ? 2 : 1;
    }
    // Goes back to just past the last value's comma, so the rest of the line is left for the next
    // row: lineStart 100 and a cursor 12 characters in give 112. Without that comma the position
    // stays where the line read left it.
    if (commaAfterLast && hostSeek(handle, lineStart + static_cast<int32_t>(cursor - line), HOST_SEEK_SET) < 0)
        return FLT_ERR_SEEK;
    return FLT_SUCCESS;
}

} // namespace plainrows
