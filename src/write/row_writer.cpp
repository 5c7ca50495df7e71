// SPDX-License-Identifier: MIT
#include <string.h>

#include "common/xbm_status.h"
#include "host/host_kernel.h"
#include "write/row_staging.h"
#include "write/xbm_write.h"

namespace {

constexpr int32_t kValueLength = XBM_VALUE_TEXT_LENGTH; // " 0x%02x ,"
constexpr char kClosing[] = "}; \n";
constexpr int32_t kClosingLength = sizeof kClosing - 1;
constexpr char kHexDigits[] = "0123456789abcdef";

// The text of each row byte as it is written: its bits reversed, as
// " 0x%02x ,". Complementing a byte complements its reversal too, so an
// inverted row only looks up the complemented byte.
struct ValueTexts {
    char text[256][kValueLength];
};

constexpr ValueTexts makeValueTexts()
{
    ValueTexts texts{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t v = 0;
        for (uint32_t bit = 0; bit < 8; ++bit)
            v |= ((b >> bit) & 1u) << (7 - bit);
        char *out = texts.text[b];
        out[0] = ' ';
        out[1] = '0';
        out[2] = 'x';
        out[3] = kHexDigits[v >> 4];
        out[4] = kHexDigits[v & 0x0F];
        out[5] = ' ';
        out[6] = ',';
    }
    return texts;
}

constexpr ValueTexts kValueTexts = makeValueTexts();

bool writeAll(int32_t handle, const char *text, int32_t length)
{
    return length == 0 || hostWrite(handle, text, static_cast<uint32_t>(length)) == length;
}

int32_t stageRow(int32_t handle, char *stage, const uint8_t *row, uint32_t count, uint8_t mask, bool isLast,
                 XbmStaging staging)
{
    int32_t used = 0;
    stage[used++] = '\n';
    uint32_t i = 0;
    while (i < count) {
        // As many values as the room left holds; a value that does not fit
        // sends everything staged so far and staging starts over.
        const uint32_t fit = static_cast<uint32_t>(XBM_TEXT_BUFFER_SIZE - used) / kValueLength;
        if (fit == 0) {
            if (!writeAll(handle, stage, used))
                return FLT_ERR_WRITE;
            used = 0;
            continue;
        }
        const uint32_t n = count - i < fit ? count - i : fit;
        char *out = stage + used;
        // Groups of sixteen by SSSE3 where it may; the table takes the rest.
        uint32_t k = staging == XbmStaging::ssse3 ? xbmStageValuesSsse3(out, row + i, n, mask) : 0;
        for (out += k * kValueLength; k < n; ++k, out += kValueLength)
            memcpy(out, kValueTexts.text[row[i + k] ^ mask], kValueLength);
        used += static_cast<int32_t>(n) * kValueLength;
        i += n;
    }

    if (isLast) {
        // The closing text takes the place of the row's final comma, or of
        // its leading line feed when the row has no values.
        if (used - 1 + kClosingLength > XBM_TEXT_BUFFER_SIZE) {
            if (!writeAll(handle, stage, used - 1))
                return FLT_ERR_WRITE;
            stage[0] = stage[used - 1];
            used = 1;
        }
        memcpy(stage + used - 1, kClosing, kClosingLength);
        used += kClosingLength - 1;
    }
    return writeAll(handle, stage, used) ? FLT_SUCCESS : FLT_ERR_WRITE;
}

int32_t writeRow(int32_t handle, const XbmHeader *header, const uint8_t *row, int32_t rowBytes,
                 int32_t isLast, XbmStaging staging)
{
    const uint8_t mask = header->invert != 0 ? 0xFF : 0x00;
    char *stage = static_cast<char *>(hostAlloc(XBM_TEXT_BUFFER_SIZE));
    if (stage == nullptr)
        return FLT_ERR_TEXT_MEMORY;

    const uint32_t count = xbmRowBytesUnsigned(header->width);
    int32_t status = FLT_SUCCESS;
    if (rowBytes < 0 || static_cast<uint32_t>(rowBytes) < count)
        status = FLT_ERR_BAD_BUFFER;
    else
        status = stageRow(handle, stage, row, count, mask, isLast != 0, staging);
    hostFree(stage);
    return status;
}

} // namespace

int32_t xbmWriteRowStaged(int32_t handle, const XbmHeader *header, const uint8_t *row, int32_t rowBytes,
                          int32_t isLast, XbmStaging staging)
{
    if (staging == XbmStaging::ssse3 && xbmQuickestStaging() != XbmStaging::ssse3)
        staging = XbmStaging::table;
    return writeRow(handle, header, row, rowBytes, isLast, staging);
}

int32_t xbmWriteRow(int32_t handle, const XbmHeader *header, const uint8_t *row, int32_t rowBytes,
                    int32_t isLast)
{
    // Asked on every call: the module keeps no state, and the question is a
    // test of a bit the C runtime filled in at start-up.
    return writeRow(handle, header, row, rowBytes, isLast, xbmQuickestStaging());
}
