#include "summary.h"

#include <algorithm>
#include <cstdio>

namespace bench {
namespace {

constexpr double kMegabyte = 1e6;

void printRule()
{
    std::printf("\n");
}

// "12.3" or "-" when either time is missing.
std::string rate(double amount, double seconds)
{
    if (seconds <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", amount / seconds);
    return text;
}

std::string ratio(double slowerSeconds, double fasterSeconds)
{
    if (slowerSeconds <= 0 || fasterSeconds <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", slowerSeconds / fasterSeconds);
    return text;
}

std::string verdict(double slowerSeconds, double fasterSeconds, double target)
{
    if (slowerSeconds <= 0 || fasterSeconds <= 0)
        return "-";
    return slowerSeconds / fasterSeconds >= target ? "met" : "MISSED";
}

} // namespace

std::string loadName(const XbmInput &input, const std::string &contender)
{
    return "load/" + input.path + "/" + contender;
}

std::string saveName(const std::string &contender)
{
    return "save/8000x8000/" + contender;
}

std::string scaleName(const XbmInput &input, const std::string &contender)
{
    return "scale/" + input.path + "/" + contender;
}

void SummaryReporter::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "min" && !run.error_occurred)
            best_[run.run_name.function_name] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
}

double SummaryReporter::best(const std::string &name) const
{
    const auto found = best_.find(name);
    return found == best_.end() ? -1.0 : found->second;
}

void printLoadTable(const SummaryReporter &times, const Workspace &space)
{
    printRule();
    std::printf("Load (fastest of the repetitions; MB = 10^6 bytes of XBM text)\n");
    std::printf("%-16s %7s | %9s %8s | %9s %9s | %8s %6s | %8s %6s\n", "file", "MB", "fltLoad", "Mpixel/s",
                "XReadBmp", "read()", "vs XRead", ">=3", "vs read", ">=1/4");
    std::printf("%-16s %7s | %9s %8s | %9s %9s | %8s %6s | %8s %6s\n", "", "", "MB/s", "", "MB/s", "MB/s", "",
                "", "", "");
    for (const XbmInput &input : space.loads) {
        const double mb = static_cast<double>(input.bytes) / kMegabyte;
        const double pixels = static_cast<double>(input.width) * input.height / 1e6;
        const double ours = times.best(loadName(input, "fltLoad"));
        const double x11 = times.best(loadName(input, "XReadBitmapFileData"));
        const double plain = times.best(loadName(input, "read"));
        std::printf("%-16s %7.1f | %9s %8s | %9s %9s | %8s %6s | %8s %6s\n", input.label.c_str(), mb,
                    rate(mb, ours).c_str(), rate(pixels, ours).c_str(), rate(mb, x11).c_str(),
                    rate(mb, plain).c_str(), ratio(x11, ours).c_str(), verdict(x11, ours, 3).c_str(),
                    ratio(plain, ours).c_str(), verdict(4 * plain, ours, 1).c_str());
    }
}

void printSaveTable(const SummaryReporter &times, const Workspace &space, const std::string &x11Writer,
                    uint64_t savedBytes)
{
    printRule();
    const double pixels = static_cast<double>(space.saveWidth) * space.saveHeight / 1e6;
    std::printf("Save %dx%d (fastest of the repetitions)\n", space.saveWidth, space.saveHeight);
    std::printf("%-34s %9s %9s | %12s %6s\n", "writer", "Mpixel/s", "ms", "fltSave is", "target");
    const double ours = times.best(saveName("fltSave"));
    struct Line {
        std::string label;
        std::string name;
        double target;
    };
    const Line lines[] = {{"fltSave (" + std::to_string(savedBytes / 1000000) + " MB)", "fltSave", 0},
                          {x11Writer, "XWriteBitmapFile", 5},
                          {"pbmtoxbm (from PBM)", "pbmtoxbm", 3},
                          {"write() of fltSave's text, 1022 B each", "write", -1}};
    for (const Line &line : lines) {
        const double seconds = times.best(saveName(line.name));
        char ms[32] = "-";
        if (seconds > 0)
            std::snprintf(ms, sizeof ms, "%.1f", seconds * 1e3);
        std::string target = line.target < 0 ? "(floor)" : "";
        if (line.target > 0)
            target = ">=" + std::to_string(static_cast<int>(line.target)) + " " +
                     verdict(seconds, ours, line.target);
        std::printf("%-34s %9s %9s | %11sx %6s\n", line.label.c_str(), rate(pixels, seconds).c_str(), ms,
                    line.target != 0 ? ratio(seconds, ours).c_str() : "1.00", target.c_str());
    }
}

void printScalingTable(const SummaryReporter &times, const Workspace &space,
                       const std::vector<uint64_t> &savedBytes)
{
    printRule();
    std::printf("Scaling: time per MB of XBM text (fltLoad of pbmtoxbm files, fltSave of width 8000)\n");
    std::printf("%-8s | %9s %10s | %9s %10s\n", "size", "load MB", "load ms/MB", "save MB", "save ms/MB");
    double loadLow = 1e30, loadHigh = 0, saveLow = 1e30, saveHigh = 0;
    for (size_t i = 0; i < space.scaling.size(); ++i) {
        const XbmInput &input = space.scaling[i];
        const double loadMb = static_cast<double>(input.bytes) / kMegabyte;
        const double saveMb = static_cast<double>(savedBytes[i]) / kMegabyte;
        const double load = times.best(scaleName(input, "fltLoad"));
        const double save = times.best(scaleName(input, "fltSave"));
        const double loadPerMb = load > 0 ? load * 1e3 / loadMb : -1;
        const double savePerMb = save > 0 ? save * 1e3 / saveMb : -1;
        if (loadPerMb > 0) {
            loadLow = std::min(loadLow, loadPerMb);
            loadHigh = std::max(loadHigh, loadPerMb);
        }
        if (savePerMb > 0) {
            saveLow = std::min(saveLow, savePerMb);
            saveHigh = std::max(saveHigh, savePerMb);
        }
        std::printf("%-8s | %9.1f %10.3f | %9.1f %10.3f\n", input.label.c_str(), loadMb, loadPerMb, saveMb,
                    savePerMb);
    }
    if (loadHigh > 0 && saveHigh > 0)
        std::printf("highest / lowest ms per MB: load %.2f, save %.2f\n", loadHigh / loadLow, saveHigh / saveLow);
}

void printPeakTable(const std::string &title, const std::vector<PeakRow> &rows)
{
    printRule();
    std::printf("%s\n", title.c_str());
    std::printf("%-46s %14s\n", "operation (a fresh process each)", "peak RSS KiB");
    for (const PeakRow &row : rows) {
        if (row.peakKiB < 0)
            std::printf("%-46s %14s\n", row.operation.c_str(), "failed");
        else
            std::printf("%-46s %14ld\n", row.operation.c_str(), row.peakKiB);
    }
}

} // namespace bench
