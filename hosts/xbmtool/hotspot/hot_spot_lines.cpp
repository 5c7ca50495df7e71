// SPDX-License-Identifier: MIT
#include "hotspot/hot_spot_lines.h"

#include <fcntl.h>

#include <cerrno>

#include "common/xbm_status.h"
#include "xbmhost/hotspot/hot_spot_text.h"
#include "output/temp_output.h"
#include "xbmhost/system/descriptor.h"
#include "xbmhost/system/files.h"

namespace {

// Inserts the hot spot lines into a saved XBM text by way of a temporary file. addHotSpotLines
// reads the head of the text, has hotSpotLines find the place, and writes the mended text to the
// temporary file; copyAll moves the rest across and later brings the whole back. The original is
// not opened for writing until the mended copy is complete.
constexpr size_t kCopyBuffer = 64 * 1024;
// The head is read until it reaches this limit. In a smaller buffer the room would run out first,
// and a read of zero bytes would look like the end of the file.
static_assert(kCopyBuffer >= kHotSpotHeaderLimit);

// Copies from the current position of the source to its end, so a caller that has read part of it
// gets only the remainder.
bool copyAll(int from, int to, const std::string &outName, Failure &failure)
{
    unsigned char buffer[kCopyBuffer];
    for (;;) {
        const ssize_t got = readRetrying(from, buffer, sizeof buffer);
        if (got < 0) {
            failure = systemFailure(outName, "cannot read back the saved text", errno, FLT_ERR_READ);
            return false;
        }
        if (got == 0)
            return true;
        if (!writeAll(to, buffer, static_cast<size_t>(got))) {
            failure = systemFailure(outName, "cannot write the output", errno, FLT_ERR_WRITE);
            return false;
        }
    }
}

} // namespace

bool addHotSpotLines(int folderFd, const std::string &fileName, int32_t x, int32_t y,
                     const std::string &outName, Failure &failure)
{
    Descriptor saved(openForReading(fileName.c_str()));
    if (!saved.valid()) {
        failure = systemFailure(outName, "cannot read back the saved text", errno, FLT_ERR_READ);
        return false;
    }
    TempEntry entry;
    Descriptor mended;
    int error = 0;
    if (!entry.makeFile(folderFd, mended, error)) {
        failure =
            systemFailure(outName, "cannot create a temporary file for the hot spot", error, FLT_ERR_OPEN);
        return false;
    }
    // The text's head, as much of it as hotSpotLines needs, then the rest
    // as it is.
    unsigned char buffer[kCopyBuffer];
    size_t head = 0;
    for (;;) {
        const ssize_t got = readRetrying(saved.get(), buffer + head, sizeof buffer - head);
        if (got < 0) {
            failure = systemFailure(outName, "cannot read back the saved text", errno, FLT_ERR_READ);
            return false;
        }
        // A read may return less than was asked for, so the pieces are gathered until the limit or
        // the end of the file.
        head += static_cast<size_t>(got);
        if (got == 0 || head >= kHotSpotHeaderLimit)
            break;
    }
    HotSpotLines lines;
    if (!hotSpotLines(outName, buffer, head, x, y, lines, failure))
        return false;
    // With an offset of 60 and a head of 500 bytes, this writes bytes 0 to 59, the new lines, then
    // bytes 60 to 499.
    if (!writeAll(mended.get(), buffer, lines.offset) ||
        !writeAll(mended.get(), reinterpret_cast<const unsigned char *>(lines.lines.data()),
                  lines.lines.size()) ||
        !writeAll(mended.get(), buffer + lines.offset, head - lines.offset)) {
        failure = systemFailure(outName, "cannot write the output", errno, FLT_ERR_WRITE);
        return false;
    }
    // The source now stands just past the head, so this adds what follows it, or nothing for a
    // short file.
    if (!copyAll(saved.get(), mended.get(), outName, failure))
        return false;
    saved.reset();
    // Closed explicitly because a write error may surface only at the close.
    if (!mended.close()) {
        failure = systemFailure(outName, "cannot write the output", errno, FLT_ERR_WRITE);
        return false;
    }
    Descriptor copy(openForReading(entry.name().c_str()));
    // O_TRUNC empties the original at once, so this open must come after the copy is finished.
    Descriptor into(openRetrying(fileName.c_str(), O_WRONLY | O_TRUNC));
    if (!copy.valid() || !into.valid()) {
        failure = systemFailure(outName, "cannot rewrite the saved text", errno, FLT_ERR_WRITE);
        return false;
    }
    if (!copyAll(copy.get(), into.get(), outName, failure))
        return false;
    if (!into.close()) {
        failure = systemFailure(outName, "cannot write the output", errno, FLT_ERR_WRITE);
        return false;
    }
    return true;
}
