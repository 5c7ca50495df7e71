// SPDX-License-Identifier: MIT
#include <stdio.h>
#include <string.h>

#include "common/xbm_status.h"
#include "host/host_kernel.h"
#include "write/xbm_write.h"

namespace {

constexpr int32_t kLineBufferSize = 256;

// Appends one formatted line to the text; false when it did not fit.
bool appendLine(char *text, int32_t *used, const char *line, int32_t lineLength, bool lineFeed)
{
    // snprintf returns a negative value on error and otherwise the full length it wanted, so 256
    // or more means the line was cut.
    if (lineLength < 0 || lineLength >= kLineBufferSize)
        return false;
    const int32_t needed = lineLength + (lineFeed ? 1 : 0);
    // Filling the buffer exactly is allowed, because no NUL is stored after the text; *used alone
    // marks its end.
    if (*used + needed > XBM_TEXT_BUFFER_SIZE)
        return false;
    memcpy(text + *used, line, static_cast<size_t>(lineLength));
    *used += lineLength;
    if (lineFeed)
        text[(*used)++] = '\n';
    return true;
}

} // namespace

int32_t xbmWriteHeader(int32_t handle, const XbmHeader *header)
{
    char *text = static_cast<char *>(hostAlloc(XBM_TEXT_BUFFER_SIZE));
    if (text == nullptr)
        return FLT_ERR_TEXT_MEMORY;

    int32_t status = FLT_SUCCESS;
    if (hostSeek(handle, 0, HOST_SEEK_SET) < 0) {
        status = FLT_ERR_SEEK;
    } else {
        // A null name still gives well-formed lines, such as "#define _width 8 ".
        const char *name = header->name != nullptr ? header->name : "";
        // The third line is the tightest: 21 characters, 222 of name and 12 more make 255, which
        // with the NUL fill the line buffer exactly.
        const int limit = XBM_HEADER_NAME_LIMIT;
        char line[kLineBufferSize];
        int32_t used = 0;
        // The snprintf argument is evaluated before appendLine runs, so line is already filled
        // when it is copied.
        bool fits = appendLine(text, &used, line,
                               snprintf(line, sizeof line, "#define %.*s_width %d ", limit, name,
                                        static_cast<int>(header->width)),
                               true);
        fits = fits && appendLine(text, &used, line,
                                  snprintf(line, sizeof line, "#define %.*s_height %d ", limit, name,
                                           static_cast<int>(header->height)),
                                  true);
        // No line feed here, since xbmWriteRow starts each row with its own.
        fits = fits && appendLine(text, &used, line,
                                  snprintf(line, sizeof line, "static unsigned char %.*s_bits[] = { ",
                                           limit, name),
                                  false);
        // With the name cut to its limit every line fits; this guards the
        // invariant rather than a case that can occur.
        if (!fits)
            status = FLT_ERR_TEXT_MEMORY;
        else if (hostWrite(handle, text, static_cast<uint32_t>(used)) != used)
            status = FLT_ERR_WRITE;
    }
    // Seek and write failures also come through here, so the buffer is freed on each path after
    // allocation.
    hostFree(text);
    return status;
}
