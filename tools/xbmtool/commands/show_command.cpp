// SPDX-License-Identifier: MIT
// show: each image drawn on standard output under a line with its name and
// size, scaled down to the terminal's width when it is wider.
#include <cinttypes>
#include <cstdio>

#include "commands/commands.h"
#include "commands/row_loader.h"
#include "commands/terminal_width.h"
#include "commands/xbm_facts.h"
#include "images/terminal_picture.h"

namespace {

void printHeading(const std::string &file, const XbmFacts &facts, const PictureScale &scale)
{
    std::printf("%s: %d x %d pixels", file.c_str(), static_cast<int>(facts.width),
                static_cast<int>(facts.height));
    if (scale.factor > 1)
        std::printf(", shown at 1/%" PRId64 " scale as %" PRId64 " x %" PRId64, scale.factor, scale.width,
                    scale.height);
    std::putchar('\n');
}

} // namespace

int runShow(const FilterModule &module, const std::vector<std::string> &files, bool ascii)
{
    const int64_t columns = terminalColumns();
    const PictureStyle style = ascii ? PictureStyle::Ascii : PictureStyle::HalfBlocks;
    int exitStatus = 0;
    bool shownAny = false;
    for (const std::string &file : files) {
        XbmFacts facts;
        Failure failure;
        bool shown = describeXbm(module, file, facts, failure);
        if (shown) {
            // A blank line between pictures.
            if (shownAny)
                std::putchar('\n');
            shownAny = true;
            const PictureScale scale = pictureScale(facts.width, facts.height, columns);
            printHeading(file, facts, scale);
            const auto sink = makePictureSink(stdout, style, scale.factor, "standard output");
            shown = loadRowsInto(module, file, file, facts, *sink, failure);
        }
        // Keep stdout and stderr lines in order when both go to one place.
        std::fflush(stdout);
        if (!shown) {
            reportFailure(failure);
            exitStatus = 1;
        }
    }
    return exitStatus;
}
