#include "common/xbm_status.h"
#include "host/host_kernel.h"
#include "read/xbm_read.h"

int32_t xbmReadLine(int32_t handle, char *buffer, int32_t size, int32_t *lineStart)
{
    buffer[size - 1] = '\0';
    const int32_t start = hostSeek(handle, 0, HOST_SEEK_CUR);
    if (start < 0)
        return FLT_ERR_SEEK;
    *lineStart = start;

    const int32_t chunk = size - 1;
    const int32_t got = hostRead(handle, buffer, static_cast<uint32_t>(chunk));
    if (got == 0)
        return FLT_ERR_BAD_CONTENT;
    if (got < 0 || got > chunk)
        return FLT_ERR_READ;

    bool seenText = false;
    int32_t consumed = -1;
    for (int32_t i = 0; i < got; ++i) {
        const unsigned char byte = static_cast<unsigned char>(buffer[i]);
        if (byte == '\r' || byte == '\n') {
            if (seenText) {
                buffer[i] = '\0';
                consumed = i + 1;
                break;
            }
            buffer[i] = ' ';
        } else if (byte == '\t') {
            buffer[i] = ' ';
        } else if (byte == ' ') {
            // blanks between words are kept as they are
        } else if (byte < 0x20 || byte > 0x7E) {
            return FLT_ERR_BAD_CONTENT;
        } else {
            seenText = true;
        }
    }

    if (consumed < 0) {
        if (got == chunk) {
            // A full chunk without a line end: keep what ends at the last
            // comma, so that no value is split between two calls.
            int32_t lastComma = got - 1;
            while (lastComma >= 0 && buffer[lastComma] != ',')
                --lastComma;
            if (lastComma < 0)
                return FLT_ERR_BAD_CONTENT;
            buffer[lastComma + 1] = '\0';
            consumed = lastComma + 1;
        } else {
            buffer[got] = '\0';
            consumed = got;
        }
    }

    const int64_t next = static_cast<int64_t>(start) + consumed;
    if (next > INT32_MAX || hostSeek(handle, static_cast<int32_t>(next), HOST_SEEK_SET) < 0)
        return FLT_ERR_SEEK;
    return FLT_SUCCESS;
}
