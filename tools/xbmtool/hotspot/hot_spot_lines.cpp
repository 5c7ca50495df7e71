// SPDX-License-Identifier: MIT
#include "hotspot/hot_spot_lines.h"

#include <fcntl.h>

#include <cerrno>

#include "common/xbm_status.h"
#include "output/temp_output.h"
#include "system/descriptor.h"
#include "system/files.h"

namespace {

// Adds hot spot defines to an XBM text that has already been saved, by building a mended copy in a
// temporary file and then writing that copy back over the saved file. The first two lines are
// gathered until the height line yields the image name, the two new defines go in right after it,
// and the rest passes through unchanged. The saved file is opened for writing only once the mended
// text is complete and closed, so a failure before that leaves it as it was.
constexpr size_t kCopyBuffer = 64 * 1024;
// The module's width and height lines, with a name of a file name's
// length at most, fit well within this.
constexpr size_t kLongestHeader = 1024;

// The image name in the module's height line, "#define NAME_height H \n".
bool nameInHeightLine(const std::string &line, std::string &name)
{
    const std::string define = "#define ";
    const std::string height = "_height";
    size_t end = line.size();
    // The length test comes first because end - 2 would wrap round on a shorter line.
    if (end < 3 || line.compare(end - 2, 2, " \n") != 0)
        return false;
    end -= 2;
    while (end > 0 && ((line[end - 1] >= '0' && line[end - 1] <= '9') || line[end - 1] == '-'))
        --end;
    if (end == 0 || line[end - 1] != ' ')
        return false;
    --end;
    // The size test keeps the prefix and suffix from overlapping and the subtraction from
    // wrapping. For "#define a_height 16 \n" end has gone from 21 to 19, 17 and now 16, so the
    // name is 16 - 7 - 8 = 1 character, "a". An empty name passes too.
    if (end < define.size() + height.size() || line.compare(0, define.size(), define) != 0 ||
        line.compare(end - height.size(), height.size(), height) != 0)
        return false;
    name = line.substr(define.size(), end - height.size() - define.size());
    return true;
}

// Copies from both descriptors' current positions until a read gives 0, and leaves closing them to
// the caller. outName serves only for messages.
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
    unsigned char buffer[kCopyBuffer];
    std::string header; // the width and height lines, until both are read
    bool inserted = false;
    bool malformed = false;
    for (;;) {
        const ssize_t got = readRetrying(saved.get(), buffer, sizeof buffer);
        if (got < 0) {
            failure = systemFailure(outName, "cannot read back the saved text", errno, FLT_ERR_READ);
            return false;
        }
        size_t from = 0;
        const size_t size = static_cast<size_t>(got);
        while (!inserted && from < size) {
            header += static_cast<char>(buffer[from++]);
            if (header.back() != '\n')
                continue;
            // With just the width line read, its newline is the last character, so this equals the
            // header's size. Once the height line is in, it is the offset where that line starts.
            const size_t heightLine = header.find('\n') + 1;
            if (heightLine == header.size())
                continue; // the width line
            std::string name;
            if (!nameInHeightLine(header.substr(heightLine), name)) {
                malformed = true;
                break;
            }
            // For the name "a" and the hot spot 3, 5 this appends "#define a_x_hot 3" and "#define
            // a_y_hot 5", each on its own line.
            header += "#define " + name + "_x_hot " + std::to_string(x) + "\n#define " + name + "_y_hot " +
                      std::to_string(y) + "\n";
            inserted = true;
            if (!writeAll(mended.get(), reinterpret_cast<const unsigned char *>(header.data()),
                          header.size())) {
                failure = systemFailure(outName, "cannot write the output", errno, FLT_ERR_WRITE);
                return false;
            }
        }
        // This comes before the end-of-file test so that an empty or one-line text fails instead
        // of passing unmended. The length is checked once per block, which stops text without line
        // ends from piling up in memory.
        if (!inserted && (malformed || got == 0 || header.size() > kLongestHeader)) {
            failure = Failure{outName, "the module's text does not open with its width and height lines",
                              FLT_ERR_WRITE};
            return false;
        }
        if (got == 0)
            break;
        // In the block that completes the header, from stands just past the height line; in later
        // blocks it is 0 and the whole block is written.
        if (from < size && !writeAll(mended.get(), buffer + from, size - from)) {
            failure = systemFailure(outName, "cannot write the output", errno, FLT_ERR_WRITE);
            return false;
        }
    }
    saved.reset();
    // Closed explicitly because a write error may surface only at close, and the saved text must
    // not be replaced by a short copy.
    if (!mended.close()) {
        failure = systemFailure(outName, "cannot write the output", errno, FLT_ERR_WRITE);
        return false;
    }
    Descriptor copy(openForReading(entry.name().c_str()));
    // Without O_CREAT this rewrites the existing file in place, keeping its permissions and links,
    // and fails if it has gone.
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
