// SPDX-License-Identifier: MIT
// The 8000x8000 file loaded through the toolkits' own APIs, with our
// plug-ins and with the toolkits' own XBM readers: gdk_pixbuf_new_from_file
// with a loaders.cache that lists our loader alone or gdk-pixbuf's XBM
// loader alone, and QImageReader::read with QT_PLUGIN_PATH at our built
// plugin or at an empty folder (Qt's built-in reader). Each setting runs in
// a program of its own (pixbuf_reader.cpp, qt_reader.cpp), timed in rounds
// of alternating order, and once more for the resident growth of one load.
#ifndef BENCH_TOOLKIT_LOADS_H
#define BENCH_TOOLKIT_LOADS_H

#include <functional>
#include <string>
#include <vector>

#include "summary.h"
#include "workspace.h"

namespace bench {

struct ToolkitReading {
    double seconds = -1;  // the fastest load
    long growthKiB = -1;  // peak resident growth of one load
    long imageBytes = -1; // the image as the toolkit holds it
    std::string problem;  // why there is no figure
    std::string note;     // the toolkit's reader ran but read another image
};

struct ToolkitCase {
    std::string key;  // "pixbuf", "qt6", "qt5": the filter's "toolkit/KEY"
    std::string call; // what is timed
    std::string ours; // our plug-in, as the table names it
    std::string theirs;
    std::string why; // not empty: not run, and why
    // For reference, no target: the least time any loader into the same
    // image can take (pixbuf: a new pixbuf of the size, each byte written once).
    std::string floor;
    double floorSeconds = -1;
    ToolkitReading oursReading;
    ToolkitReading theirsReading;
};

// Every toolkit case; picked tells which ones the benchmark filter takes.
std::vector<ToolkitCase> measureToolkitLoads(const XbmInput &input,
                                             const std::function<bool(const std::string &)> &picked);

// The table, and for each case the targets: our plug-in at least 5 times
// as fast as the toolkit's reader, and its peak no more than the image
// plus 8 MiB.
void printToolkitTable(const std::vector<ToolkitCase> &cases, const XbmInput &input, TargetTable &targets);

} // namespace bench

#endif
