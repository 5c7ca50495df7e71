// SPDX-License-Identifier: MIT
// show: each image drawn on standard output under a line with its name and
// size, scaled down to the terminal's width when it is wider.
#include <cinttypes>
#include <cstdio>

#include "commands/commands.h"
#include "commands/row_loader.h"
#include "commands/terminal_width.h"
#include "commands/xbm_facts.h"
#include "xbmhost/hotspot/hot_spot_reader.h"
#include "images/terminal_picture.h"
#include "lenient/xbm_reading.h"

namespace {

void printHeading(const std::string &file, const XbmFacts &facts, const HotSpot &spot,
                  const PictureScale &scale)
{
    std::printf("%s: %d x %d pixels", file.c_str(), static_cast<int>(facts.width),
                static_cast<int>(facts.height));
    if (spot.defined())
        std::printf(", hot spot %d,%d", static_cast<int>(spot.x), static_cast<int>(spot.y));
    if (scale.factor > 1)
        std::printf(", shown at 1/%" PRId64 " scale as %" PRId64 " x %" PRId64, scale.factor, scale.width,
                    scale.height);
    std::putchar('\n');
}

} // namespace

int runShow(const FilterModule &module, const std::vector<std::string> &files, bool ascii, bool lenient)
{
    const int64_t columns = terminalColumns();
    const PictureStyle style = ascii ? PictureStyle::Ascii : PictureStyle::HalfBlocks;
    int exitStatus = 0;
    bool shownAny = false;
    for (const std::string &file : files) {
        Failure failure;
        const bool shown = guardMemory(file, failure, [&] {
            XbmFacts facts;
            XbmReading reading;
            if (!reading.describe(module, file, lookAtInput(file), file, lenient, true, facts, failure))
                return false;
            // A blank line between pictures.
            if (shownAny)
                std::putchar('\n');
            shownAny = true;
            const PictureScale scale = pictureScale(facts.width, facts.height, columns);
            const HotSpot spot = hotSpotOf(reading.path());
            printHeading(file, facts, spot, scale);
            const auto sink = makePictureSink(stdout, style, scale.factor, "standard output", spot.x, spot.y);
            return loadRowsInto(module, reading.path(), file, facts, *sink, failure);
        });
        // Keep stdout and stderr lines in order when both go to one place.
        std::fflush(stdout);
        if (!shown) {
            reportFailure(failure);
            exitStatus = 1;
        }
    }
    return exitStatus;
}
