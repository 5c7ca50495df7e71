// SPDX-License-Identifier: MIT
#include <string.h>

#include "common/xbm_status.h"
#include "host/host_kernel.h"
#include "read/run_vectors.h"
#include "read/usual_lines.h"
#include "read/usual_values.h"
#include "read/xbm_digits.h"
#include "read/xbm_read.h"

namespace {

// XBM puts the leftmost pixel in a value's lowest bit; rows want it in the
// highest.
struct ReversedBytes {
    uint8_t value[256];
};

constexpr ReversedBytes makeReversedBytes()
{
    ReversedBytes table{};
    for (uint32_t v = 0; v < 256; ++v) {
        uint32_t r = 0;
        for (uint32_t bit = 0; bit < 8; ++bit)
            r |= ((v >> bit) & 1u) << (7 - bit);
        table.value[v] = static_cast<uint8_t>(r);
    }
    return table;
}

constexpr ReversedBytes kReversed = makeReversedBytes();

uint8_t reverseBits8(uint32_t value)
{
    return kReversed.value[value & 0xFFu];
}

uint32_t hexDigit(char c)
{
    return xbmDigitValues.value[static_cast<unsigned char>(c)];
}

// One to seven digits after "0x" or "0X" read the same number as
// xbmParseInteger (overflow and saturation need eight or more), so this
// short way, which the compiler can inline, takes those; false, with
// nothing stored, sends the text to xbmParseInteger. Blanks are skipped
// already.
bool readShortHex(const char *text, uint32_t *value, const char **end)
{
    const char *p = text;
    if (p[0] != '0' || (p[1] | 0x20) != 'x')
        return false;
    p += 2;
    const char *digits = p;
    uint32_t sum = 0;
    uint32_t digit;
    while ((digit = hexDigit(*p)) < 16 && p - digits < 7) {
        sum = sum * 16 + digit;
        ++p;
    }
    if (p == digits || digit < 16)
        return false;
    *value = sum;
    *end = p;
    return true;
}

// The first comma at or after text; most values are followed by one at once.
const char *findComma(const char *text)
{
    return *text == ',' ? text : strchr(text, ',');
}

// Moves past the first comma at or after from, or asks for a new line when
// the line holds none; says which.
bool passComma(XbmRowLine *line, const char *from)
{
    const char *comma = findComma(from);
    if (comma == nullptr) {
        line->needLine = true;
        return false;
    }
    line->at = comma + 1;
    return true;
}

// Where the value is looked for when a comment opens at text, which lies in
// the line that ends at lineEnd: just past a "/* */" closed on that line,
// or at the line's end for "//". Null when no comment opens there, or when
// the line does not close it: the row reader keeps nothing from one line to
// the next, so it cannot follow a comment onto another.
const char *afterComment(const char *text, const char *lineEnd)
{
    if (text[0] != '/')
        return nullptr;
    if (text[1] == '/')
        return lineEnd;
    if (text[1] != '*')
        return nullptr;
    const char *close = strstr(text + 2, "*/");
    return close != nullptr ? close + 2 : nullptr;
}

// Reads the run of usual values at text, the wide way when the rest of the
// line is long enough for it to pay.
const char *readRun(const char *text, int32_t length, uint8_t *row, int32_t *c, int32_t rowBytes,
                    bool sixteenBit, XbmRunVectors vectors)
{
    if (vectors == XbmRunVectors::wide && length >= kWideRunLength)
        return sixteenBit ? xbmReadUsualRunWide16(text, length, row, c, rowBytes)
                          : xbmReadUsualRunWide8(text, length, row, c, rowBytes);
    return sixteenBit ? xbmReadUsualRun16(text, length, row, c, rowBytes)
                      : xbmReadUsualRun8(text, length, row, c, rowBytes);
}

const char *readSpacedRun(const char *text, int32_t length, uint8_t *row, int32_t *c, int32_t rowBytes,
                          bool sixteenBit)
{
    return sixteenBit ? xbmReadSpacedRun16(text, length, row, c, rowBytes)
                      : xbmReadSpacedRun8(text, length, row, c, rowBytes);
}

// The shortest row that the AVX2 line loop reads: about the values of one
// line of 8-bit values.
constexpr int32_t kWideLineRowBytes = 16;

int32_t readRow(int32_t handle, const XbmHeader *header, uint8_t *row, int32_t rowBytes, uint8_t elementType,
                XbmRunVectors vectors)
{
    if (rowBytes != xbmRowBytes(header->width))
        return FLT_ERR_BAD_BUFFER;
    if (rowBytes <= 0)
        return FLT_SUCCESS;
    memset(row, 0, static_cast<size_t>(rowBytes));

    const bool sixteenBit = elementType == 0;
    const int32_t usualLength = sixteenBit ? kUsualLength16 : kUsualLength8;
    // Runs of usual values look a few bytes past the line's NUL, into the
    // zeroed tail at the furthest.
    char text[XBM_LINE_BUFFER_SIZE + kUsualLookAhead];
    memset(text, 0, sizeof text);
    // The state is kept in locals, not handed out, so that it stays in
    // registers across the kernel calls; the wide way gets a copy.
    XbmRowLine line{text, 0, text, text, true};
    bool commaAfterLast = false;
    // Lines of usual values are read the AVX2 way only in rows long enough
    // to fill one: the short rows of small files gain nothing from it.
    const bool linesWide = vectors == XbmRunVectors::wide && rowBytes >= kWideLineRowBytes;

    for (int32_t c = 0; c < rowBytes;) {
        if (line.needLine) {
            if (linesWide) {
                // Lines of usual values are read there, the rest here.
                XbmRowLine wide = line;
                int32_t wideC = c;
                bool wideComma = commaAfterLast;
                const int32_t status =
                    xbmReadUsualLinesWide(handle, &wide, row, &wideC, rowBytes, sixteenBit, &wideComma);
                if (status != FLT_SUCCESS)
                    return status;
                line = wide;
                c = wideC;
                commaAfterLast = wideComma;
                continue;
            }
            XbmLineSpan span{};
            const int32_t status = xbmReadLineSpan(handle, text, XBM_LINE_BUFFER_SIZE, &span);
            if (status != FLT_SUCCESS)
                return status;
            line = XbmRowLine{text, span.start, text + span.length, text, false};
        }

        const char *p = line.at;
        while (*p == ' ')
            ++p;
        if (*p == '\0') {
            // The line is used up: no number stands here, and no comma.
            line.needLine = true;
            continue;
        }

        // A run is worth its set-up only when a second value follows the
        // first, at once ("0x00,0x00,") or after one blank ("0x00, 0x00,").
        if (*p == '0' && (p[usualLength] == '0' || (p[usualLength] == ' ' && p[usualLength + 1] == '0'))) {
            const auto length = static_cast<int32_t>(line.end - p);
            int32_t runC = c;
            const char *after = p[usualLength] == '0'
                                    ? readRun(p, length, row, &runC, rowBytes, sixteenBit, vectors)
                                    : readSpacedRun(p, length, row, &runC, rowBytes, sixteenBit);
            c = runC;
            if (after != p) {
                // A run mostly ends with its line.
                line.at = after;
                line.needLine = after == line.end;
                commaAfterLast = true;
                continue;
            }
        }

        const char *end;
        uint32_t bits;
        if (!readShortHex(p, &bits, &end)) {
            const char *parsedEnd = p;
            bits = static_cast<uint32_t>(xbmParseInteger(p, &parsedEnd));
            end = parsedEnd;
        }
        if (end == p) {
            // Not a number. A comment is passed over, so that no number in
            // it is taken and the value after it is; anything else (a
            // brace, a word, a comment the line leaves open) goes with its
            // comma.
            const char *after = afterComment(p, line.end);
            if (after != nullptr)
                line.at = after;
            else
                passComma(&line, p);
            continue;
        }

        if (sixteenBit) {
            row[c] = reverseBits8(bits);
            if (c + 1 < rowBytes)
                row[c + 1] = reverseBits8(bits >> 8);
        } else {
            row[c] = reverseBits8(bits);
        }

        // The value's text (blanks, sign, digits) holds no comma, so the
        // first comma after the cursor is the first after the value. Without
        // one the next value comes from a new line; after the row's last
        // value that is the next row's business.
        commaAfterLast = passComma(&line, end);
        c += sixteenBit ? 2 : 1;
    }

    if (commaAfterLast) {
        // The next row starts right after that comma, even on the same line.
        const int32_t next = line.start + static_cast<int32_t>(line.at - text);
        if (hostSeek(handle, next, HOST_SEEK_SET) < 0)
            return FLT_ERR_SEEK;
    }
    return FLT_SUCCESS;
}

} // namespace

int32_t xbmReadRowWith(int32_t handle, const XbmHeader *header, uint8_t *row, int32_t rowBytes,
                       uint8_t elementType, XbmRunVectors vectors)
{
    if (vectors == XbmRunVectors::wide && xbmWidestRunVectors() != XbmRunVectors::wide)
        vectors = XbmRunVectors::narrow;
    return readRow(handle, header, row, rowBytes, elementType, vectors);
}

__attribute__((flatten)) int32_t xbmReadRow(int32_t handle, const XbmHeader *header, uint8_t *row,
                                            int32_t rowBytes, uint8_t elementType)
{
    // Asked on every row: the module keeps no state, and the question is a
    // test of a bit the C runtime filled in at start-up. The row's reading
    // is flattened in here, so that the question costs no second call.
    return readRow(handle, header, row, rowBytes, elementType, xbmWidestRunVectors());
}
