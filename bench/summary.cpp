// SPDX-License-Identifier: MIT
#include "summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench {
namespace {

// Keeps the fastest time of each benchmark and turns those times into console tables of rates and
// ratios. ReportRuns files a time under the benchmark's name; a table function rebuilds that name
// with loadName, saveName, scaleName or smallName and asks best() for the seconds, so the
// benchmarks must have reported before a table is printed. A missing time travels as a negative
// number, becomes NaN in quotient() and ends as "-" in a table and "not run" among the targets.
// Functions that take a TargetTable add their ratios to it while printing, so its own print()
// belongs after them.
constexpr double kMegabyte = 1e6;
// NaN rather than 0 or -1, because a growth in memory can properly be zero or negative.
// TargetTable::print tests for it before it compares.
constexpr double kNotMeasured = NAN;
// Highest over lowest time per MB that still counts as flat: the machine's
// own speed drifts by more than this over minutes only rarely.
constexpr double kFlatBound = 1.5;

void printRule()
{
    std::printf("\n");
}

// "12.3" or "-" when the time is missing.
std::string rate(double amount, double seconds)
{
    // best() gives -1 for a benchmark without a time, and a zero time cannot be divided by; both
    // end here. Otherwise 40 MB in 0.05 s gives "800.0".
    if (seconds <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", amount / seconds);
    return text;
}

std::string milliseconds(double seconds)
{
    if (seconds <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", seconds * 1e3);
    return text;
}

// Three decimals of a millisecond for whole processes, where one decimal would hide the
// differences: 0.0021534 s gives "2.153".
std::string precise(double seconds)
{
    if (seconds <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds * 1e3);
    return text;
}

std::string microseconds(double seconds)
{
    if (seconds <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds * 1e6);
    return text;
}

// numerator / denominator, or NaN when either is missing.
double quotient(double numerator, double denominator)
{
    // Both have to be above zero, or two missing times would divide as -1 / -1 and read as a ratio
    // of 1.00. A NaN operand fails the comparisons too and gives NaN.
    return numerator > 0 && denominator > 0 ? numerator / denominator : kNotMeasured;
}

// The argument is already in milliseconds per MB, so nothing is scaled here, unlike in precise().
std::string perMb(double milliseconds)
{
    if (milliseconds <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", milliseconds);
    return text;
}

std::string figure(double value)
{
    // An explicit test, since NaN compares false with everything and a check such as value <= 0
    // would let it through.
    if (std::isnan(value))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

} // namespace

// The result is a key for best(), so it has to equal the name the benchmark was registered under,
// character for character. Loads and scaling cases are told apart by path, saves by label.
std::string loadName(const XbmInput &input, const std::string &contender)
{
    return "load/" + input.path + "/" + contender;
}

std::string saveName(const SaveCase &save, const std::string &contender)
{
    return "save/" + save.label + "/" + contender;
}

std::string scaleName(const XbmInput &input, const std::string &contender)
{
    return "scale/" + input.path + "/" + contender;
}

std::string smallName(const std::string &set, const std::string &contender)
{
    return "small/" + set + "/" + contender;
}

// The key is function_name, the registered name without the suffixes the library appends for
// repetitions and other settings, so it matches the names built above. The adjusted time is per
// iteration in the run's own unit; dividing by that unit's multiplier gives seconds, as 12 ms /
// 1e3 = 0.012 s.
void SummaryReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        // Single repetitions and the other statistics come through here too and are passed over.
        // "min" is not among the library's default statistics: a benchmark has to ask for it, or
        // best() finds nothing under its name.
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min" && !run.error_occurred)
            best_[run.run_name.function_name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    // The base class does the console output, so without this call the usual lines would vanish.
    ConsoleReporter::ReportRuns(runs);
}

double SummaryReporter::best(const std::string &name) const
{
    const auto found = best_.find(name);
    // A negative value cannot be mistaken for a time, and it stays negative when a caller divides
    // it by a count of files.
    return found == best_.end() ? -1.0 : found->second;
}

void TargetTable::add(const std::string &what, double value, Goal goal, double bound, const std::string &unit,
                      int decimals)
{
    // The braces fill Row by position, so this order has to follow its fields. Rows print in the
    // order they were added, and two with the same text both stay.
    rows_.push_back({what, value, goal, bound, unit, decimals});
}

void TargetTable::print() const
{
    printRule();
    std::printf("Targets (every figure from this run)\n");
    std::printf("| %-70s | %12s | %12s | %-7s |\n", "measure", "value", "target", "verdict");
    // Each dash count is the column's width plus the blank on either side: 70 + 2, 12 + 2, 12 + 2
    // and 7 + 2.
    std::printf("|%s|%s|%s|%s|\n", std::string(72, '-').c_str(), std::string(14, '-').c_str(),
                std::string(14, '-').c_str(), std::string(9, '-').c_str());
    int met = 0;
    int missed = 0;
    for (const Row &row : rows_) {
        char bound[48];
        // Below is strict: a growth of exactly 1024 KiB misses a bound of 1024, where AtMost would
        // accept it.
        const char *sign = row.goal == Goal::AtMost ? "<=" : row.goal == Goal::AtLeast ? ">=" : "<";
        // %g drops trailing zeros, so the bounds read "<= 1.35x", ">= 9x" and "< 1024 KiB".
        std::snprintf(bound, sizeof bound, "%s %g%s", sign, row.bound, row.unit.c_str());
        std::string value = "-";
        const char *verdict = "not run";
        // Without this test an unmeasured value would count as missed, because NaN fails every one
        // of the comparisons below.
        if (!std::isnan(row.value)) {
            char text[48];
            std::snprintf(text, sizeof text, "%.*f%s", row.decimals, row.value, row.unit.c_str());
            value = text;
            // The verdict uses the unrounded value: 1.354 against at most 1.35 prints as "1.35x"
            // and is still MISSED.
            const bool ok = row.goal == Goal::AtMost    ? row.value <= row.bound
                            : row.goal == Goal::AtLeast ? row.value >= row.bound
                                                        : row.value < row.bound;
            verdict = ok ? "met" : "MISSED";
            // The conditional yields the variable itself, so exactly one of the two counters goes
            // up.
            ++(ok ? met : missed);
        }
        std::printf("| %-70s | %12s | %12s | %-7s |\n", row.what.c_str(), value.c_str(), bound, verdict);
    }
    // Rows with NaN raised neither counter, so they are what is left: 14 rows with 9 met and 2
    // missed leave 3 not run.
    std::printf("%d met, %d missed, %zu not run\n", met, missed,
                rows_.size() - static_cast<size_t>(met + missed));
}

void printLoadTable(const SummaryReporter &times, const Workspace &space, TargetTable &targets)
{
    printRule();
    std::printf("Load (fastest of the repetitions; MB = 10^6 bytes of XBM text; read() is for reference)\n");
    std::printf("%-16s %6s | %8s %8s | %8s %8s %8s | %8s %8s %8s\n", "file", "MB", "fltLoad", "Mpixel/s",
                "floor", "XReadBmp", "read()", "vs floor", "vs XRead", "vs read");
    std::printf("%-16s %6s | %8s %8s | %8s %8s %8s | %8s %8s %8s\n", "", "", "MB/s", "", "MB/s", "MB/s",
                "MB/s", "", "", "(none)");
    for (const XbmInput &input : space.loads) {
        const double mb = static_cast<double>(input.bytes) / kMegabyte;
        // The cast on width makes the product a double, so a large image cannot overflow the
        // integer type.
        const double pixels = static_cast<double>(input.width) * input.height / 1e6;
        const double ours = times.best(loadName(input, "fltLoad"));
        const double floor = times.best(loadName(input, "floor"));
        const double x11 = times.best(loadName(input, "XReadBitmapFileData"));
        const double plain = times.best(loadName(input, "read"));
        // Both sides handle the same bytes, so the ratio of throughputs is the inverse ratio of
        // times: a floor of 0.08 s against 0.10 s for fltLoad gives 0.80.
        const double ofFloor = quotient(floor, ours);
        const double overX11 = quotient(x11, ours);
        std::printf("%-16s %6.1f | %8s %8s | %8s %8s %8s | %8s %8s %8s\n", input.label.c_str(), mb,
                    rate(mb, ours).c_str(), rate(pixels, ours).c_str(), rate(mb, floor).c_str(),
                    rate(mb, x11).c_str(), rate(mb, plain).c_str(), figure(ofFloor).c_str(),
                    figure(overX11).c_str(), figure(quotient(plain, ours)).c_str());
        const std::string what = "load " + input.label + ": fltLoad ";
        // Files with shortValues get the lower bound, 0.7 instead of 0.8.
        targets.add(what + "throughput over the contract floor's", ofFloor, TargetTable::Goal::AtLeast,
                    input.shortValues ? 0.7 : 0.8);
        // For shortValues files the ratio to XReadBitmapFileData is shown in the table but is not
        // held to a target.
        if (!input.shortValues)
            targets.add(what + "speed over XReadBitmapFileData's", overX11, TargetTable::Goal::AtLeast, 9);
    }
    std::printf("floor: the line reader's calls through the POSIX kernel (position, 255-byte read, line-end\n"
                "search, seek) and no parsing. read(): 64 KiB read() calls, for reference (no target: its\n"
                "speed varies by 2x between runs here).\n");
}

void printSaveTable(const SummaryReporter &times, const SaveCase &save, const std::string &x11Writer,
                    uint64_t savedBytes, uint32_t writeBufferBytes, TargetTable &targets)
{
    printRule();
    const double pixels = static_cast<double>(save.width) * save.height / 1e6;
    std::printf("Save %s (fastest of the repetitions; fltSave with a %u KiB write buffer)\n",
                save.label.c_str(), writeBufferBytes / 1024);
    std::printf("%-48s %9s %9s | %s\n", "writer", "Mpixel/s", "ms", "ratio");
    const double ours = times.best(saveName(save, "fltSave"));
    const double once = times.best(saveName(save, "writeOnce"));
    const double pieces = times.best(saveName(save, "writePieces"));
    const double pbm = times.best(saveName(save, "pbmtoxbm"));
    const double x11 = times.best(saveName(save, "XWriteBitmapFile"));
    // The first two ratios are fltSave's time over a floor's, where lower is better. The two after
    // them are turned round, the other writer's time over fltSave's, where higher is better: 1.5 s
    // against 0.1 s gives 15.
    const double overOnce = quotient(ours, once);
    const double overPieces = quotient(ours, pieces);
    const double pbmRatio = quotient(pbm, ours);
    const double x11Ratio = quotient(x11, ours);
    // All writers are rated by the one pixel count of this case, so their Mpixel/s can be compared
    // even where their texts differ in size.
    const auto line = [&](const std::string &label, double seconds, const std::string &note) {
        std::printf("%-48s %9s %9s | %s\n", label.c_str(), rate(pixels, seconds).c_str(),
                    milliseconds(seconds).c_str(), note.c_str());
    };
    // Integer division drops the fraction, so 409,999,999 bytes are shown as 409 MB.
    line("fltSave (" + std::to_string(savedBytes / 1000000) + " MB of text)", ours, "");
    line("floor: one write() of fltSave's text", once, "fltSave takes " + figure(overOnce) + "x its time");
    line("floor: write() of the text in 1022-byte pieces", pieces,
         "fltSave takes " + figure(overPieces) + "x its time");
    line("pbmtoxbm (from PBM)", pbm, "fltSave is " + figure(pbmRatio) + "x faster");
    line(x11Writer, x11, "fltSave is " + figure(x11Ratio) + "x faster");
    const std::string what = "save " + save.label + ": ";
    targets.add(what + "fltSave time over one write() of its text", overOnce, TargetTable::Goal::AtMost,
                1.35);
    targets.add(what + "fltSave speed over pbmtoxbm's", pbmRatio, TargetTable::Goal::AtLeast, 15);
    targets.add(what + "fltSave speed over XWriteBitmapFile's", x11Ratio, TargetTable::Goal::AtLeast, 35);
}

void printSmallFileTable(const SummaryReporter &times, const SmallFileFacts &facts, TargetTable &targets)
{
    printRule();
    std::printf("Small files: the %zu files of %s, hot, one after another (fastest of the repetitions)\n",
                facts.files, facts.folder.c_str());
    std::printf("%-58s %12s | %s\n", "reader", "us per file", "ratio");
    const double files = static_cast<double>(facts.files);
    const double pillowFiles = static_cast<double>(facts.pillowFiles);
    // The benchmark's time covers the whole set, so it is divided by the number of files: 0.002 s
    // over 100 files is 20 us each.
    const double ours = times.best(smallName("all", "fltInfo+fltLoad")) / files;
    const double x11 = times.best(smallName("all", "XReadBitmapFileData")) / files;
    // Pillow's ratio needs fltInfo + fltLoad timed over just the files Pillow reads; the time over
    // the full set would compare different work.
    const double oursPillowSet = times.best(smallName("pillow", "fltInfo+fltLoad")) / pillowFiles;
    const double pillow = facts.pillow.secondsPerFile;
    const double ofX11 = quotient(ours, x11);
    const double overPillow = quotient(pillow, oursPillowSet);
    const std::string all = " (" + std::to_string(facts.files) + " files)";
    const std::string some = " (" + std::to_string(facts.pillowFiles) + " files)";
    std::printf("%-58s %12s |\n", ("fltInfo + fltLoad" + all).c_str(), microseconds(ours).c_str());
    std::printf("%-58s %12s | fltInfo + fltLoad take %s of its time\n", ("XReadBitmapFileData" + all).c_str(),
                microseconds(x11).c_str(), figure(ofX11).c_str());
    std::printf("%-58s %12s |\n", ("fltInfo + fltLoad, the files Pillow reads" + some).c_str(),
                microseconds(oursPillowSet).c_str());
    std::printf("%-58s %12s | fltInfo + fltLoad %sx faster\n",
                ("Pillow open + load, own process" + some).c_str(), microseconds(pillow).c_str(),
                figure(overPillow).c_str());
    for (const std::string &refused : facts.pillow.refused)
        std::printf("Pillow refuses %s\n", refused.c_str());
    // Stays NaN when the calls were not counted, so the target below is listed as not run.
    double calls = kNotMeasured;
    if (facts.syscalls.ran) {
        calls = facts.syscalls.perFile;
        std::printf("system calls per file for fltInfo + fltLoad (strace -c -f): %.2f:", calls);
        for (const auto &[name, count] : facts.syscalls.perFileByCall)
            std::printf(" %s %.2f", name.c_str(), count);
        std::printf("\n");
    } else {
        std::printf("system calls per file: not counted (strace missing or failed)\n");
    }
    if (!facts.pillow.ran)
        std::printf("Pillow: not timed (/usr/bin/python3 with PIL missing, or the script failed)\n");
    targets.add("small files: fltInfo + fltLoad time over XReadBitmapFileData's", ofX11,
                TargetTable::Goal::AtMost, 0.9);
    targets.add("small files: fltInfo + fltLoad speed over Pillow open + load", overPillow,
                TargetTable::Goal::AtLeast, 6);
    // The empty unit replaces the default "x", as this is a count and not a ratio.
    targets.add("small files: system calls per file for fltInfo + fltLoad", calls, TargetTable::Goal::AtMost,
                8, "");
}

void printProcessTable(const std::vector<TimedCommand> &commands, bool ran, TargetTable &targets)
{
    printRule();
    // The heading takes its run count from the first command alone, so it holds for the table only
    // if the others ran as often.
    const int runs = commands.empty() ? 0 : commands[0].runs;
    std::printf("Whole process (hyperfine -N, %d runs each in rounds of alternating order; ratios of medians)\n",
                runs);
    std::printf("%-44s %10s %10s %10s\n", "command", "median ms", "mean ms", "min ms");
    for (const TimedCommand &command : commands)
        std::printf("%-44s %10s %10s %10s\n", command.name.c_str(), precise(command.median).c_str(),
                    precise(command.mean).c_str(), precise(command.min).c_str());
    double decode = kNotMeasured;
    double version = kNotMeasured;
    // The commands are known only by position: 0 is the decode by xbmtool, 1 is xbmtopbm, 2 is
    // xbmtool --version. With another count the indices could not be relied on.
    if (ran && commands.size() == 3) {
        // xbmtopbm's median is the divisor of both ratios: 2.1 ms against 2.0 ms gives 1.05.
        decode = quotient(commands[0].median, commands[1].median);
        version = quotient(commands[2].median, commands[1].median);
    } else {
        std::printf("not timed: hyperfine or xbmtool missing, or a command failed\n");
    }
    // Added whether or not the commands were timed, so that the target table still lists both
    // measures.
    targets.add("process: xbmtool decode of a 32x32 icon, time over xbmtopbm's", decode,
                TargetTable::Goal::AtMost, 1.1);
    targets.add("process: xbmtool --version, time over xbmtopbm's decode", version, TargetTable::Goal::AtMost,
                1);
}

void printScalingTable(const SummaryReporter &times, const Workspace &space,
                       const std::vector<uint64_t> &savedBytes, TargetTable &targets)
{
    printRule();
    std::printf("Scaling: time per MB of XBM text (fltLoad of pbmtoxbm files, fltSave of width 8000)\n");
    std::printf("%-8s | %9s %10s | %9s %10s\n", "size", "load MB", "load ms/MB", "save MB", "save ms/MB");
    // Start values that the first real figure replaces: the low ones lie above any expected time
    // per MB, the high ones below.
    double loadLow = 1e30, loadHigh = 0, saveLow = 1e30, saveHigh = 0;
    bool allLoads = true;
    bool allSaves = true;
    for (size_t i = 0; i < space.scaling.size(); ++i) {
        const XbmInput &input = space.scaling[i];
        const double loadMb = static_cast<double>(input.bytes) / kMegabyte;
        // savedBytes runs parallel to space.scaling and needs an entry for each of its sizes, in
        // the same order.
        const double saveMb = static_cast<double>(savedBytes[i]) / kMegabyte;
        const double load = times.best(scaleName(input, "fltLoad"));
        const double save = times.best(scaleName(input, "fltSave"));
        // Seconds become milliseconds per MB: 0.05 s for 20 MB gives 2.5. The -1 marks a missing
        // time for perMb() and for the checks below.
        const double loadPerMb = load > 0 ? load * 1e3 / loadMb : -1;
        const double savePerMb = save > 0 ? save * 1e3 / saveMb : -1;
        // One missing size voids the whole spread, since a ratio over the remaining sizes could
        // look flat merely for lack of the odd one.
        allLoads = allLoads && loadPerMb > 0;
        allSaves = allSaves && savePerMb > 0;
        if (loadPerMb > 0) {
            loadLow = std::min(loadLow, loadPerMb);
            loadHigh = std::max(loadHigh, loadPerMb);
        }
        if (savePerMb > 0) {
            saveLow = std::min(saveLow, savePerMb);
            saveHigh = std::max(saveHigh, savePerMb);
        }
        std::printf("%-8s | %9.1f %10s | %9.1f %10s\n", input.label.c_str(), loadMb, perMb(loadPerMb).c_str(),
                    saveMb, perMb(savePerMb).c_str());
    }
    // The test for an empty list is needed because allLoads starts out true: with no sizes, 0 /
    // 1e30 would pass as a perfectly flat result.
    const double loadSpread = allLoads && !space.scaling.empty() ? loadHigh / loadLow : kNotMeasured;
    const double saveSpread = allSaves && !space.scaling.empty() ? saveHigh / saveLow : kNotMeasured;
    std::printf("highest / lowest ms per MB: load %s, save %s\n", figure(loadSpread).c_str(),
                figure(saveSpread).c_str());
    targets.add("flat: fltLoad ms per MB, highest over lowest, 1 to 100 MB", loadSpread,
                TargetTable::Goal::AtMost, kFlatBound);
    targets.add("flat: fltSave ms per MB, highest over lowest, 1 to 100 MB", saveSpread,
                TargetTable::Goal::AtMost, kFlatBound);
}

void printPeakTable(const std::string &title, const std::vector<PeakRow> &rows)
{
    printRule();
    std::printf("%s\n", title.c_str());
    std::printf("%-46s %14s\n", "operation (a fresh process each)", "peak RSS KiB");
    for (const PeakRow &row : rows) {
        // A negative peak marks an operation whose memory could not be measured; the real peaks
        // are printed as they are.
        if (row.peakKiB < 0)
            std::printf("%-46s %14s\n", row.operation.c_str(), "failed");
        else
            std::printf("%-46s %14ld\n", row.operation.c_str(), row.peakKiB);
    }
}

void printToolPeaks(const std::vector<PeakRow> &rows, bool ran, TargetTable &targets)
{
    double decode = kNotMeasured;
    double encode = kNotMeasured;
    if (!ran) {
        std::printf("\nxbmtool memory check: not picked by the filter\n");
    } else if (rows.size() != 4) {
        // Four rows are required because the code below picks them by index.
        std::printf("\nxbmtool memory check: xbmtool was not built (configure with XBM_TOOL=ON where "
                    "hosts/xbmtool exists)\n");
    } else {
        printPeakTable("xbmtool peak memory, 8000x800 against 8000x80000 (target: differ by < 1 MB)", rows);
        // A failed row holds a negative number, and subtracting it would give a growth that looks
        // real.
        if (rows[0].peakKiB >= 0 && rows[1].peakKiB >= 0 && rows[2].peakKiB >= 0 && rows[3].peakKiB >= 0) {
            // Rows 0 and 1 are decode and encode at the low height, 2 and 3 the same at the high
            // one. Peaks of 3400 and 3520 KiB give +120; a negative growth is possible and meets
            // the target.
            decode = static_cast<double>(rows[2].peakKiB - rows[0].peakKiB);
            encode = static_cast<double>(rows[3].peakKiB - rows[1].peakKiB);
            std::printf("growth: decode %+.0f KiB, encode %+.0f KiB\n", decode, encode);
        }
    }
    // Both targets are added on every path, with NaN where the check was left out or failed.
    targets.add("flat: xbmtool decode peak RSS, 8000x80000 over 8000x800 (growth)", decode,
                TargetTable::Goal::Below, 1024, " KiB", 0);
    targets.add("flat: xbmtool encode peak RSS, 8000x80000 over 8000x800 (growth)", encode,
                TargetTable::Goal::Below, 1024, " KiB", 0);
}

} // namespace bench
