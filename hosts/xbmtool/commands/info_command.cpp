// SPDX-License-Identifier: MIT
#include <cstdio>

#include "commands/commands.h"
#include "commands/xbm_facts.h"
#include "common/xbm_status.h"
#include "xbmhost/refusals/xbm_text.h"
#include "xbmhost/hotspot/hot_spot_reader.h"
#include "lenient/xbm_reading.h"

namespace {

// A name on one field: tab, line ends and backslash escaped as in C.
std::string tsvField(const std::string &text)
{
    std::string field;
    for (const char c : text) {
        switch (c) {
        case '\t':
            field += "\\t";
            break;
        case '\n':
            field += "\\n";
            break;
        case '\r':
            field += "\\r";
            break;
        case '\\':
            field += "\\\\";
            break;
        default:
            field += c;
        }
    }
    return field;
}

std::string statusField(int32_t status)
{
    const char *name = fltStatusName(status);
    return name != nullptr ? name : std::to_string(status);
}

std::string hotSpotFields(const HotSpot &spot)
{
    return spot.defined() ? std::to_string(spot.x) + "\t" + std::to_string(spot.y) : "\t";
}

// path: the file the module read.
void printTsv(const std::string &file, const std::string &path, const XbmFacts *facts, int32_t status)
{
    std::string line = tsvField(file) + "\t";
    if (facts != nullptr) {
        const int elementBits = elementBitsOf(path);
        line += std::to_string(facts->width) + "\t" + std::to_string(facts->height) + "\t" +
                (elementBits != 0 ? std::to_string(elementBits) : "") + "\t";
    } else {
        line += "\t\t\t";
    }
    line += statusField(status) + "\t" + hotSpotFields(facts != nullptr ? hotSpotOf(path) : HotSpot{}) + "\n";
    std::fputs(line.c_str(), stdout);
}

void printText(const std::string &file, const std::string &path, const XbmFacts &facts)
{
    std::printf("%s: XBM image, %d x %d pixels, %d bit%s per pixel, %u bytes uncompressed", file.c_str(),
                static_cast<int>(facts.width), static_cast<int>(facts.height),
                static_cast<int>(facts.bitsPerPixel), facts.bitsPerPixel == 1 ? "" : "s",
                static_cast<unsigned>(facts.uncompressedSize));
    const HotSpot spot = hotSpotOf(path);
    if (spot.defined())
        std::printf(", hot spot %d,%d", static_cast<int>(spot.x), static_cast<int>(spot.y));
    std::putchar('\n');
}

} // namespace

bool infoFormatFor(const std::string &name, InfoFormat &format)
{
    if (name == "text")
        format = InfoFormat::Text;
    else if (name == "tsv")
        format = InfoFormat::Tsv;
    else
        return false;
    return true;
}

int runInfo(const FilterModule &module, const std::vector<std::string> &files, InfoFormat format,
            bool lenient)
{
    // Each file's line is flushed once made, so full buffering writes what
    // a terminal's line buffering would; a buffer of its own, for as long as
    // the process writes, spares standard output the look at its file that
    // it takes to size one.
    static char lineBuffer[BUFSIZ];
    std::setvbuf(stdout, lineBuffer, _IOFBF, sizeof lineBuffer);
    int exitStatus = 0;
    for (const std::string &file : files) {
        Failure failure;
        bool printed = false;
        const bool described = guardMemory(file, failure, [&] {
            XbmFacts facts;
            XbmReading reading;
            const bool read =
                reading.describe(module, file, lookAtInput(file), file, lenient, false, facts, failure);
            if (format == InfoFormat::Tsv)
                printTsv(file, reading.path(), read ? &facts : nullptr, read ? FLT_SUCCESS : failure.status);
            else if (read)
                printText(file, reading.path(), facts);
            printed = true;
            return read;
        });
        // A file whose line memory ran out for still has one.
        if (!printed && format == InfoFormat::Tsv)
            printTsv(file, file, nullptr, failure.status);
        // Keep stdout and stderr lines in order when both go to one place.
        std::fflush(stdout);
        if (!described) {
            reportFailure(failure);
            exitStatus = 1;
        }
    }
    return exitStatus;
}
