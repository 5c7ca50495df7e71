/*
 * Prints one line of facts for each XBM file that can be described, in the order given. A file
 * that cannot be described has its failure reported and makes the exit status 1, but the files
 * after it are still handled.
 */
#include <cstdio>

#include "commands.h"
#include "xbm_facts.h"

int runInfo(const FilterModule &module, const std::vector<std::string> &files)
{
    int exitStatus = 0;
    for (const std::string &file : files) {
        XbmFacts facts;
        Failure failure;
        if (!describeXbm(module, file, facts, failure)) {
            reportFailure(failure);
            exitStatus = 1;
            continue;
        }
        std::printf("%s: XBM image, %d x %d pixels, %d bit%s per pixel, %u bytes uncompressed\n",
                    file.c_str(), static_cast<int>(facts.width), static_cast<int>(facts.height),
                    static_cast<int>(facts.bitsPerPixel), facts.bitsPerPixel == 1 ? "" : "s",
                    static_cast<unsigned>(facts.uncompressedSize));
        // Keep stdout and stderr lines in order when both go to one place.
        std::fflush(stdout);
    }
    return exitStatus;
}
