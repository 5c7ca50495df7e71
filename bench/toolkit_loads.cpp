// SPDX-License-Identifier: MIT
#include "toolkit_loads.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "child_process.h"
#include "inputs.h"

namespace bench {
namespace {

// 3 rounds of 3 loads, the contenders' order alternating between rounds.
constexpr int kRounds = 3;
// Passed to the programs as their load count. With kRounds it makes the 9 loads in 3 processes
// that the table's heading gives for each reader.
constexpr int kLoadsPerRound = 3;
// "A few MB" over the image.
constexpr double kPeakSlackKiB = 8 * 1024;
// Doubles as a signal: run() returns this text and take() compares against it, so run()'s other
// problems must never read the same.
const std::string kOtherImage = "the image read differs from the generated one";

// One of the two settings of a case: the program, the environment that
// picks the reader, and what the program must name as its reader.
struct Setting {
    std::string program;
    std::string environment; // NAME=VALUE
    std::string reader;
    // run() compares this flag with whether the reported name equals reader, so one name serves
    // both settings of a case.
    bool readerIsOurs = true; // false: any reader but that one
};

// What parse() collects from one program's output. The defaults stand for a key that was not
// printed: -1 sizes match no image, and a negative byte or KiB figure prints as "-".
struct Report {
    std::string reader;
    int32_t width = -1;
    int32_t height = -1;
    unsigned long long checksum = 0;
    std::vector<double> seconds;
    long imageBytes = -1;
    long growthKiB = -1;
};

// Reads the "key value" lines in whatever order they come and skips unknown keys. A file that
// cannot be opened yields the defaults, which run() then turns into a problem.
Report parse(const std::string &path)
{
    Report report;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        // Takes the rest of the line, because reader names hold blanks: with >> alone "XBM
        // (libxbmflt)" would become "XBM" and fail the comparison in run().
        if (key == "reader")
            std::getline(fields >> std::ws, report.reader);
        else if (key == "size")
            fields >> report.width >> report.height;
        else if (key == "checksum")
            fields >> report.checksum;
        else if (key == "seconds") {
            // One line is one load, so the vector grows by one for each; a value that does not
            // parse is dropped rather than counted as a time.
            double seconds = -1;
            if (fields >> seconds)
                report.seconds.push_back(seconds);
        } else if (key == "image_bytes")
            fields >> report.imageBytes;
        else if (key == "growth_kib")
            fields >> report.growthKiB;
    }
    return report;
}

// Empty when the file is missing or has no text; run() then reports a bare "failed".
std::string firstLine(const std::string &path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Runs the setting's program with arguments; the problem, or "" when it
// read the input's image with the reader it was meant to use.
std::string run(const Setting &setting, const XbmInput &input, uint64_t expected,
                const std::vector<std::string> &arguments, Report &report)
{
    // Going through env sets the variable for this child alone, so the two settings cannot leak
    // into each other or into the benchmark itself.
    std::vector<std::string> argv{"env", setting.environment, setting.program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Fixed names in the current directory: two runs at once would overwrite each other's output,
    // so children must run one after another.
    const std::string out = "toolkit_load.out";
    const std::string err = "toolkit_load.err";
    const ChildResult child = runChild(argv, "", out, err);
    // Both files have to be read before they are removed below.
    report = parse(out);
    const std::string message = firstLine(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    if (!child.ok())
        return "failed" + (message.empty() ? std::string() : ": " + message);
    // With reader "XBM (libxbmflt)", our setting fails on any other name and the toolkit's own
    // setting fails on exactly that name. This catches a plug-in that was not picked up, which
    // would otherwise have the same reader timed against itself.
    if ((report.reader == setting.reader) != setting.readerIsOurs)
        return "the wrong reader ran (" + report.reader + ")";
    // Checked last, so kOtherImage implies that the child succeeded and the intended reader ran;
    // take() relies on that when it still accepts the timing.
    if (report.width != input.width || report.height != input.height || report.checksum != expected)
        return kOtherImage;
    return "";
}

// Takes the problem run() found; a toolkit's own reader that reads another
// image is still timed, with a note (ours must read the image).
void take(const std::string &found, bool ours, ToolkitReading &reading)
{
    if (found == kOtherImage && !ours)
        reading.note = "reads another image than the one written";
    else
        reading.problem = found;
}

// Fills both readings of a case in three steps: timed loads, the floor where the case has one,
// then one peak run each. A problem in one reading ends the work on that reading only; the other
// goes on.
void measure(ToolkitCase &test, const Setting &ours, const Setting &theirs, const XbmInput &input,
             uint64_t expected)
{
    ToolkitReading *readings[2] = {&test.oursReading, &test.theirsReading};
    const Setting *settings[2] = {&ours, &theirs};
    for (int round = 0; round < kRounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            // 0 is ours and 1 is theirs: round 0 runs 0, 1, round 1 runs 1, 0 and round 2 runs 0,
            // 1, so neither reader always goes first.
            const int which = (round + turn) % 2;
            ToolkitReading &reading = *readings[which];
            if (!reading.problem.empty())
                continue;
            Report report;
            take(run(*settings[which], input, expected, {"time", input.path, std::to_string(kLoadsPerRound)},
                     report),
                 which == 0, reading);
            // A failure in a later round also discards the times of earlier rounds, so a reading
            // with a timing problem shows no figure.
            if (!reading.problem.empty() || report.seconds.empty()) {
                if (reading.problem.empty())
                    reading.problem = "no time reported";
                reading.seconds = -1;
                continue;
            }
            const double fastest = *std::min_element(report.seconds.begin(), report.seconds.end());
            // A negative value means no time yet, so it must not enter the minimum. Rounds with
            // fastest times of 0.012, 0.010 and 0.011 leave 0.010.
            reading.seconds = reading.seconds < 0 ? fastest : std::min(reading.seconds, fastest);
        }
    }
    // The floor does not depend on a reader, so it runs without the module variable and takes only
    // the image's size. The Qt cases leave the text empty and skip it.
    if (!test.floor.empty()) {
        for (int round = 0; round < kRounds; ++round) {
            const std::string out = "toolkit_floor.out";
            const ChildResult child = runChild({ours.program, "floor", std::to_string(input.width),
                                                std::to_string(input.height), std::to_string(kLoadsPerRound)},
                                               "", out);
            const Report report = parse(out);
            std::remove(out.c_str());
            for (double seconds : report.seconds) {
                if (child.ok() && (test.floorSeconds < 0 || seconds < test.floorSeconds))
                    test.floorSeconds = seconds;
            }
        }
    }
    // Growth is taken in a process that has made no earlier loads, since memory kept from those
    // would blur the peak of a single one. A problem found here leaves the times already measured
    // in place.
    for (int which = 0; which < 2; ++which) {
        ToolkitReading &reading = *readings[which];
        if (!reading.problem.empty())
            continue;
        Report report;
        take(run(*settings[which], input, expected, {"peak", input.path}, report), which == 0, reading);
        if (reading.problem.empty()) {
            reading.growthKiB = report.growthKiB;
            reading.imageBytes = report.imageBytes;
        }
    }
}

// Zero and the -1 of an unmeasured time both print as "-"; 0.0123 prints as "12.3".
std::string milliseconds(double seconds)
{
    if (seconds <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds * 1e3);
    return text;
}

// Unlike milliseconds(), zero is a real figure here and only negative values become "-".
std::string kib(long value)
{
    return value < 0 ? "-" : std::to_string(value);
}

void printReading(const std::string &reader, const ToolkitReading &reading)
{
    // A problem takes precedence over a note, as there is one remark column.
    const std::string &remark = reading.problem.empty() ? reading.note : reading.problem;
    // The sign is tested before dividing because -1 / 1024 is 0 in integers, which would print an
    // unknown size as "0". A size of 8000000 bytes prints as 7812, the fraction dropped.
    std::printf("  %-52s %10s %12s %12s %s\n", reader.c_str(), milliseconds(reading.seconds).c_str(),
                kib(reading.growthKiB).c_str(),
                kib(reading.imageBytes < 0 ? -1 : reading.imageBytes / 1024).c_str(), remark.c_str());
}

} // namespace

// Returns the pixbuf case, then Qt 6, then Qt 5, including those that did not run, whose why gives
// the reason. The expected checksum is computed once from the input's seed, not from the file, so
// a reader is held to the generated image.
std::vector<ToolkitCase> measureToolkitLoads(const XbmInput &input,
                                             const std::function<bool(const std::string &)> &picked)
{
    std::vector<ToolkitCase> cases;
    const uint64_t expected = imageChecksum(input.width, input.height, input.seed);
    // Decides whether a case runs. A reason already in why wins and the filter is not asked; a
    // case the filter drops gets its reason here, so the table can still list it.
    const auto chosen = [&](ToolkitCase &test) {
        if (!test.why.empty())
            return false;
        if (!picked("toolkit/" + test.key)) {
            test.why = "left out by the filter";
            return false;
        }
        std::printf("Loading %s through %s ...\n", input.path.c_str(), test.call.c_str());
        // Without the flush a buffered progress line could appear only after the slow loads it
        // announces.
        std::fflush(stdout);
        return true;
    };

    // The values follow the member order of ToolkitCase; the first empty string is why, and
    // chosen() needs it empty to let the case run.
    ToolkitCase pixbuf{"pixbuf",
                       "gdk_pixbuf_new_from_file",
                       "our loader (libpixbufloader-xbmflt)",
                       "gdk-pixbuf's XBM loader (libpixbufloader-xbm)",
                       "",
                       "floor: gdk_pixbuf_new, memset of its pixels",
                       -1,
                       {},
                       {}};
#if defined(XBM_BENCH_PIXBUF_PROGRAM) && defined(XBM_BENCH_PIXBUF_OURS_CACHE) &&                             \
    defined(XBM_BENCH_PIXBUF_OWN_CACHE)
    // Both settings run the same program and differ only in the loaders.cache named and in whether
    // our reader's name is required or forbidden.
    if (chosen(pixbuf))
        measure(pixbuf,
                {XBM_BENCH_PIXBUF_PROGRAM, "GDK_PIXBUF_MODULE_FILE=" XBM_BENCH_PIXBUF_OURS_CACHE,
                 "XBM (libxbmflt)", true},
                {XBM_BENCH_PIXBUF_PROGRAM, "GDK_PIXBUF_MODULE_FILE=" XBM_BENCH_PIXBUF_OWN_CACHE,
                 "XBM (libxbmflt)", false},
                input, expected);
#elif defined(XBM_BENCH_PIXBUF_MISSING)
    pixbuf.why = XBM_BENCH_PIXBUF_MISSING;
#else
    pixbuf.why = "not configured";
#endif
    cases.push_back(pixbuf);

    // Either program and plugins are set, or missing holds the reason there is none.
    struct Qt {
        const char *major;
        const char *program;
        const char *plugins;
        const char *missing;
    };
    const Qt qts[] = {
#ifdef XBM_BENCH_QT6_PROGRAM
        {"6", XBM_BENCH_QT6_PROGRAM, XBM_BENCH_QT6_PLUGINS, nullptr},
#else
        {"6", nullptr, nullptr, XBM_BENCH_QT6_MISSING},
#endif
#ifdef XBM_BENCH_QT5_PROGRAM
        {"5", XBM_BENCH_QT5_PROGRAM, XBM_BENCH_QT5_PLUGINS, nullptr},
#else
        {"5", nullptr, nullptr, XBM_BENCH_QT5_MISSING},
#endif
    };
    for (const Qt &qt : qts) {
        const std::string major = qt.major;
        ToolkitCase test{"qt" + major,
                         "QImageReader::read (Qt " + major + ")",
                         "our plugin (imageformats/libxbmflt.so)",
                         "Qt's built-in XBM reader",
                         "",
                         "",
                         -1,
                         {},
                         {}};
        // Has to come before chosen(), which turns the case away on a non-empty why and so keeps
        // the null program out of measure().
        if (qt.program == nullptr)
            test.why = qt.missing;
        if (chosen(test))
            measure(test, {qt.program, std::string("QT_PLUGIN_PATH=") + qt.plugins, "Format_Mono", true},
                    {qt.program, "QT_PLUGIN_PATH=" XBM_BENCH_QT_NO_PLUGINS, "Format_Mono", false}, input,
                    expected);
        cases.push_back(test);
    }
    return cases;
}

void printToolkitTable(const std::vector<ToolkitCase> &cases, const XbmInput &input, TargetTable &targets)
{
    std::printf("\nToolkits: %s (%s) through the toolkit's API, our plug-in against its own reader\n"
                "(fastest of %d loads in %d processes each; peak: resident growth of one load in a fresh "
                "process)\n",
                input.path.c_str(), input.label.c_str(), kRounds * kLoadsPerRound, kRounds);
    std::printf("  %-52s %10s %12s %12s\n", "reader", "ms", "growth KiB", "image KiB");
    for (const ToolkitCase &test : cases) {
        std::printf("%s\n", test.call.c_str());
        // Stays NAN when a figure is missing. The targets are added regardless, so a case that did
        // not run still has its two entries.
        double speed = NAN;
        double overImage = NAN;
        if (!test.why.empty()) {
            std::printf("  not run: %s\n", test.why.c_str());
        } else {
            printReading(test.ours, test.oursReading);
            printReading(test.theirs, test.theirsReading);
            const ToolkitReading &ours = test.oursReading;
            const ToolkitReading &theirs = test.theirsReading;
            if (!test.floor.empty())
                std::printf("  %-52s %10s\n", test.floor.c_str(), milliseconds(test.floorSeconds).c_str());
            // Rules out the -1 of a missing time and a division by zero. With theirs at 0.050 and
            // ours at 0.010 the ratio is 5.00x, just meeting the target.
            if (ours.seconds > 0 && theirs.seconds > 0) {
                speed = theirs.seconds / ours.seconds;
                std::printf("  our plug-in is %.2fx as fast", speed);
                if (test.floorSeconds > 0)
                    std::printf("; the floor alone is %.2fx", theirs.seconds / test.floorSeconds);
                std::printf("\n");
            }
            // Growth is in KiB and the image in bytes: 9000 KiB of growth for 8000000 bytes
            // (7812.5 KiB) leaves 1187.5 KiB, well within the 8192 allowed.
            if (ours.growthKiB >= 0 && ours.imageBytes >= 0)
                overImage = static_cast<double>(ours.growthKiB) - static_cast<double>(ours.imageBytes) / 1024;
        }
        const std::string what = test.key + ": load " + input.label + ", plug-in ";
        const std::string own = test.key == "pixbuf" ? "gdk-pixbuf's loader" : "Qt's own reader";
        targets.add(what + "speed over " + own, speed, TargetTable::Goal::AtLeast, 5);
        targets.add(what + "peak RSS growth beyond the image", overImage, TargetTable::Goal::AtMost,
                    kPeakSlackKiB, " KiB", 0);
    }
}

} // namespace bench
