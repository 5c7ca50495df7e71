// SPDX-License-Identifier: MIT
// Times the module's fltInfo, fltLoad and fltSave against libX11, netpbm,
// Pillow and the floors under them (plain read() and write() calls, the
// line reader's kernel calls) on generated files and the X11 bitmap
// collection, times whole xbmtool runs against xbmtopbm, and prints the
// ratios the performance targets are stated in, then peak memory, then
// every target with its verdict.
//
//   xbm_bench [--work=DIR] [--write-buffer=BYTES] [--bitmaps=DIR]
//             [Google Benchmark flags]
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <numeric>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "common/xbm_status.h"
#include "floors.h"
#include "inputs.h"
#include "module_host.h"
#include "node_package.h"
#include "peak_mode.h"
#include "process_timing.h"
#include "small_files.h"
#include "summary.h"
#include "tool_dither.h"
#include "tool_refusal.h"
#include "toolkit_loads.h"
#include "workspace.h"
#include "x11_peer.h"

#ifndef XBM_BENCH_PILLOW_SCRIPT
#define XBM_BENCH_PILLOW_SCRIPT "pillow_small_files.py"
#endif
#ifndef XBM_BENCH_NODE_SCRIPT
#define XBM_BENCH_NODE_SCRIPT "node_package.mjs"
#endif
#ifndef XBM_BENCH_NPM_PACKAGE
#define XBM_BENCH_NPM_PACKAGE "build-wasm32/npm"
#endif

namespace bench {
namespace {

// The row writer hands the kernel pieces of at most 1024 bytes; for 8-bit
// values a full piece holds 146 values of 7 characters.
constexpr size_t kWriterPiece = 146 * 7;
// 1000 runs of each command, in rounds that alternate the commands' order.
constexpr int kProcessRounds = 10;
constexpr int kProcessRunsPerRound = 100;
constexpr int kProcessWarmup = 10;

struct Options {
    std::string work = "xbm-bench-work";
    uint32_t writeBuffer = kDefaultWriteBuffer;
    std::string bitmaps = "/usr/include/X11/bitmaps";
};

double fastest(const std::vector<double> &values)
{
    return *std::min_element(values.begin(), values.end());
}

// Every timing is repeated; the fastest repetition is the one least
// disturbed by the other work on a shared machine. The repetitions of all
// benchmarks run interleaved in random order (see runBenchmarks), so that a
// spell of load from elsewhere slows every contender alike instead of
// whichever happened to be running, and the ratios compare like with like.
benchmark::internal::Benchmark *timed(benchmark::internal::Benchmark *b)
{
    return b->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(0.3)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", fastest);
}

// A timed operation, reported in bytes and Mpixel a second. A save writes a
// new file each time, as the floors do: with removeFirst named, that file
// of the time before is removed while the clock is stopped, so that no
// contender pays for dropping the last one's pages (truncating 56 MB of
// page cache costs about as much as writing it).
template <typename Operation>
void registerTimed(const std::string &name, uint64_t bytes, double pixels, Operation operation,
                   const std::string &removeFirst = "")
{
    timed(benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &state) {
        for (auto _ : state) {
            if (!removeFirst.empty()) {
                state.PauseTiming();
                std::remove(removeFirst.c_str());
                state.ResumeTiming();
            }
            if (!operation()) {
                state.SkipWithError("operation failed");
                break;
            }
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
        state.counters["Mpixel/s"] = benchmark::Counter(
            pixels * 1e-6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }));
}

// A timed save into path, which is removed before each time.
template <typename Operation>
void registerTimedSave(const std::string &name, const std::string &path, uint64_t bytes, double pixels,
                       Operation operation)
{
    registerTimed(name, bytes, pixels, operation, path);
}

std::vector<char> fileBytes(const std::string &path)
{
    std::vector<char> bytes(fileSize(path));
    FILE *file = std::fopen(path.c_str(), "rb");
    const bool ok = file != nullptr && std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr)
        std::fclose(file);
    if (!ok)
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

// Every reader must deliver the generated image before any time counts.
void checkInputs(const FilterModule &module, const Workspace &space)
{
    std::vector<XbmInput> all = space.loads;
    all.insert(all.end(), space.scaling.begin(), space.scaling.end());
    for (const XbmInput &input : all) {
        const uint64_t expected = imageChecksum(input.width, input.height, input.seed);
        const LoadOutcome ours = loadXbm(module, input.path, input.width, input.height);
        if (ours.status != FLT_SUCCESS || ours.rows != input.height || ours.checksum != expected)
            throw std::runtime_error("fltLoad does not reproduce " + input.path +
                                     (ours.problem.empty() ? "" : " (" + ours.problem + ")") +
                                     " (a file left by an interrupted run? remove the work folder)");
        if (&input - all.data() < static_cast<ptrdiff_t>(space.loads.size())) {
            const X11ReadOutcome x11 = x11ReadBitmapFile(input.path, true);
            if (x11.status != 0 || x11.checksum != expected)
                throw std::runtime_error("XReadBitmapFileData does not reproduce " + input.path);
        }
    }
}

// The saved file must load back to the image it was saved from.
void checkSave(const FilterModule &module, const SaveCase &save, const std::string &path)
{
    const LoadOutcome back = loadXbm(module, path, save.width, save.height);
    if (back.status != FLT_SUCCESS || back.checksum != imageChecksum(save.width, save.height, save.seed))
        throw std::runtime_error("fltSave's file does not load back: " + path +
                                 (back.problem.empty() ? "" : " (" + back.problem + ")"));
}

// Whether the extra measurement called name (not a Google Benchmark one)
// is picked by the benchmark filter: every one when there is no filter; a
// leading '-' picks those that do not match.
bool picked(const std::string &filter, const std::string &name)
{
    if (filter.empty() || filter == "." || filter == "all")
        return true;
    if (filter[0] == '-')
        return !std::regex_search(name, std::regex(filter.substr(1)));
    return std::regex_search(name, std::regex(filter));
}

std::vector<PeakRow> operationPeaks(const Workspace &space, bool hasDisplay, uint32_t writeBuffer)
{
    const XbmInput &input = space.loads[0];
    const SaveCase &save = space.saves[0];
    const std::string w = std::to_string(save.width);
    const std::string h = std::to_string(save.height);
    const std::string seed = std::to_string(save.seed);
    std::vector<PeakRow> rows;
    rows.push_back({"idle (this program, doing nothing)", peakOfOperation({"idle"})});
    rows.push_back({"read() loop over " + input.path, peakOfOperation({"read", input.path})});
    rows.push_back({"fltLoad " + input.path,
                    peakOfOperation({"fltLoad", XBM_BENCH_MODULE_PATH, input.path,
                                     std::to_string(input.width), std::to_string(input.height)})});
    rows.push_back(
        {"XReadBitmapFileData " + input.path, peakOfOperation({"XReadBitmapFileData", input.path})});
    rows.push_back({"fltSave " + save.label + " (rows made on request)",
                    peakOfOperation({"fltSave", XBM_BENCH_MODULE_PATH, "peak_save.xbm", w, h, seed,
                                     std::to_string(writeBuffer)})});
    rows.push_back({std::string(hasDisplay ? "XWriteBitmapFile" : "libX11 text via stdio") + " " + save.label,
                    peakOfOperation({"XWriteBitmapFile", "peak_x11.xbm", w, h, seed})});
    rows.push_back(
        {"pbmtoxbm " + save.label, peakOfOperation({"exec", "peak_pbm.xbm", "pbmtoxbm", save.pbm})});
    std::remove("peak_save.xbm");
    std::remove("peak_x11.xbm");
    std::remove("peak_pbm.xbm");
    return rows;
}

// xbmtool streams rows: its peak must not grow with the image's height.
std::vector<PeakRow> toolPeaks()
{
    std::vector<PeakRow> rows;
#ifdef XBM_BENCH_XBMTOOL_PATH
    for (int32_t height : {800, 80000}) {
        const std::string stem = "tool8000x" + std::to_string(height);
        writePbm(stem + ".pbm", 8000, height, 7);
        pbmToXbm(stem + ".pbm", stem + ".xbm", false);
        rows.push_back({"xbmtool decode " + stem + ".xbm to PBM",
                        peakOfOperation({"exec", "-", XBM_BENCH_XBMTOOL_PATH, "decode", stem + ".xbm",
                                         stem + ".out.pbm"})});
        rows.push_back({"xbmtool encode " + stem + ".pbm to XBM",
                        peakOfOperation({"exec", "-", XBM_BENCH_XBMTOOL_PATH, "encode", stem + ".pbm",
                                         stem + ".out.xbm"})});
        for (const char *suffix : {".pbm", ".xbm", ".out.pbm", ".out.xbm"})
            std::remove((stem + suffix).c_str());
    }
#endif
    return rows;
}

// xbmtool decode and --version against xbmtopbm on a 32x32 icon, each a
// whole process; false when a command cannot run or hyperfine is missing.
bool timeProcesses(std::vector<TimedCommand> &commands)
{
    const std::string icon = "icon32x32.xbm";
    writePbm("icon32x32.pbm", 32, 32, 9);
    pbmToXbm("icon32x32.pbm", icon, false);
    std::remove("icon32x32.pbm");
#ifdef XBM_BENCH_XBMTOOL_PATH
    const std::string tool = XBM_BENCH_XBMTOOL_PATH;
#else
    const std::string tool = "xbmtool";
#endif
    commands = {{"xbmtool decode " + icon + " -", {tool, "decode", icon, "-"}},
                {"xbmtopbm " + icon, {"xbmtopbm", icon}},
                {"xbmtool --version", {tool, "--version"}}};
    for (const TimedCommand &command : commands) {
        if (!runChild(command.argv, "", "process-check.out").ok())
            return false;
    }
    std::remove("process-check.out");
    return timeWithHyperfine(commands, kProcessRounds, kProcessRunsPerRound, kProcessWarmup,
                             "process-timing.json");
}

// Only the options of this program; everything else goes to Google
// Benchmark.
Options takeOptions(int argc, char **argv, std::vector<char *> &passOn)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--work=", 7) == 0)
            options.work = argv[i] + 7;
        else if (std::strncmp(argv[i], "--write-buffer=", 15) == 0)
            options.writeBuffer = static_cast<uint32_t>(std::strtoul(argv[i] + 15, nullptr, 10));
        else if (std::strncmp(argv[i], "--bitmaps=", 10) == 0)
            options.bitmaps = argv[i] + 10;
        else
            passOn.push_back(argv[i]);
    }
    return options;
}

uint64_t totalBytes(const std::vector<std::string> &files)
{
    uint64_t total = 0;
    for (const std::string &file : files)
        total += fileSize(file);
    return total;
}

double totalPixels(const FilterModule &module, const std::vector<std::string> &files)
{
    double total = 0;
    for (const std::string &file : files) {
        const InfoOutcome info = infoXbm(module, file);
        total += static_cast<double>(info.width) * info.height;
    }
    return total;
}

int runBenchmarks(int argc, char **argv)
{
    // A default that a flag given on the command line still overrides.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> passOn{argv[0], interleave};
    const Options options = takeOptions(argc, argv, passOn);
    int passOnCount = static_cast<int>(passOn.size());
    benchmark::Initialize(&passOnCount, passOn.data());
    if (benchmark::ReportUnrecognizedArguments(passOnCount, passOn.data()))
        return 2;

    mkdir(options.work.c_str(), 0755);
    if (chdir(options.work.c_str()) != 0) {
        std::fprintf(stderr, "xbm_bench: cannot enter %s\n", options.work.c_str());
        return 1;
    }
    const FilterModule module(XBM_BENCH_MODULE_PATH);
    std::printf("Generating inputs in %s ...\n", options.work.c_str());
    std::fflush(stdout);
    const Workspace space = makeWorkspace();
    checkInputs(module, space);

    for (const XbmInput &input : space.loads) {
        const double pixels = static_cast<double>(input.width) * input.height;
        registerTimed(loadName(input, "fltLoad"), input.bytes, pixels, [&module, input] {
            return loadXbmBare(module, input.path, input.width, input.height).status == FLT_SUCCESS;
        });
        registerTimed(loadName(input, "floor"), input.bytes, pixels,
                      [input] { return contractFloorLoop(input.path); });
        registerTimed(loadName(input, "XReadBitmapFileData"), input.bytes, pixels,
                      [input] { return x11ReadBitmapFile(input.path, false).status == 0; });
        registerTimed(loadName(input, "read"), input.bytes, pixels,
                      [input] { return plainReadLoop(input.path); });
    }

    // The small files: every reader over the whole collection; Pillow's
    // ratio is taken over the files it reads.
    SmallFileFacts small;
    small.folder = options.bitmaps;
    const std::vector<std::string> smallFiles = listFolder(options.bitmaps);
    std::vector<std::string> pillowFiles;
    small.files = smallFiles.size();
    if (!smallFiles.empty()) {
        checkSmallFiles(module, smallFiles);
        small.pillow = runPillow(XBM_BENCH_PILLOW_SCRIPT, smallFiles, true);
        for (const std::string &file : smallFiles) {
            if (std::find(small.pillow.refused.begin(), small.pillow.refused.end(), file) ==
                small.pillow.refused.end())
                pillowFiles.push_back(file);
        }
        small.pillowFiles = pillowFiles.size();
        registerTimed(smallName("all", "fltInfo+fltLoad"), totalBytes(smallFiles),
                      totalPixels(module, smallFiles),
                      [&module, &smallFiles] { return moduleReadsAll(module, smallFiles); });
        registerTimed(smallName("all", "XReadBitmapFileData"), totalBytes(smallFiles),
                      totalPixels(module, smallFiles), [&smallFiles] { return x11ReadsAll(smallFiles); });
        registerTimed(smallName("pillow", "fltInfo+fltLoad"), totalBytes(pillowFiles),
                      totalPixels(module, pillowFiles),
                      [&module, &pillowFiles] { return moduleReadsAll(module, pillowFiles); });
    } else {
        std::printf("No small files in %s (install xbitmaps)\n", options.bitmaps.c_str());
    }

    // The saves: fltSave with buffering, the two write() floors of its own
    // text, pbmtoxbm on the image as PBM and libX11's writer.
    std::vector<Image> saveImages;
    saveImages.reserve(space.saves.size());
    std::vector<std::vector<char>> savedTexts;
    savedTexts.reserve(space.saves.size());
    std::vector<std::unique_ptr<X11Writer>> x11Writers;
    std::string x11Label;
    for (const SaveCase &save : space.saves) {
        const Image &image = saveImages.emplace_back(makeImage(save.width, save.height, save.seed));
        const RowSource rows = [&image](int32_t index, uint8_t *row) {
            std::memcpy(row, image.row(index), static_cast<size_t>(image.rowBytes));
        };
        const std::string path = "save" + save.label + ".xbm";
        if (saveXbm(module, path, save.width, save.height, rows, options.writeBuffer) != FLT_SUCCESS)
            throw std::runtime_error("fltSave failed on " + path);
        checkSave(module, save, path);
        const std::vector<char> &text = savedTexts.emplace_back(fileBytes(path));
        X11Writer &x11 = *x11Writers.emplace_back(std::make_unique<X11Writer>());
        x11.prepare(save.width, save.height, save.seed);
        x11Label = x11.hasDisplay() ? "XWriteBitmapFile (Xvfb)" : "libX11 text via stdio (no X display)";

        const double pixels = static_cast<double>(save.width) * save.height;
        const uint32_t buffer = options.writeBuffer;
        const std::string once = "once" + save.label + ".xbm";
        const std::string pieces = "pieces" + save.label + ".xbm";
        const std::string pbm = "pbmtoxbm" + save.label + ".xbm";
        const std::string x11Path = "x11" + save.label + ".xbm";
        registerTimedSave(
            saveName(save, "fltSave"), path, text.size(), pixels, [&module, save, path, rows, buffer] {
                return saveXbm(module, path, save.width, save.height, rows, buffer) == FLT_SUCCESS;
            });
        registerTimedSave(saveName(save, "writeOnce"), once, text.size(), pixels,
                          [&text, once] { return writeAtOnce(once, text); });
        registerTimedSave(saveName(save, "writePieces"), pieces, text.size(), pixels,
                          [&text, pieces] { return writeInPieces(pieces, text, kWriterPiece); });
        registerTimedSave(saveName(save, "pbmtoxbm"), pbm, text.size(), pixels, [save, pbm] {
            return runChild({"pbmtoxbm", save.pbm}, "", pbm).ok();
        });
        registerTimedSave(saveName(save, "XWriteBitmapFile"), x11Path, text.size(), pixels,
                          [&x11, x11Path] { return x11.write(x11Path) == 0; });
    }
    std::printf("X11 writer: %s\n", x11Label.c_str());

    const Image &scaleImage = saveImages[0];
    const RowSource scaleRows = [&scaleImage](int32_t index, uint8_t *row) {
        std::memcpy(row, scaleImage.row(index % scaleImage.height), static_cast<size_t>(scaleImage.rowBytes));
    };
    std::vector<uint64_t> scaledSaveBytes;
    for (size_t i = 0; i < space.scaling.size(); ++i) {
        const XbmInput &input = space.scaling[i];
        const int32_t saveHeight = space.saveScalingHeights[i];
        const int32_t saveWidth = scaleImage.width;
        const std::string out = "saved_" + input.path;
        const uint32_t buffer = options.writeBuffer;
        if (saveXbm(module, out, saveWidth, saveHeight, scaleRows, buffer) != FLT_SUCCESS)
            throw std::runtime_error("fltSave failed on " + out);
        scaledSaveBytes.push_back(fileSize(out));
        const double pixels = static_cast<double>(input.width) * input.height;
        registerTimed(scaleName(input, "fltLoad"), input.bytes, pixels, [&module, input] {
            return loadXbmBare(module, input.path, input.width, input.height).status == FLT_SUCCESS;
        });
        registerTimedSave(scaleName(input, "fltSave"), out, scaledSaveBytes.back(),
                          static_cast<double>(saveWidth) * saveHeight,
                          [&module, out, saveWidth, saveHeight, &scaleRows, buffer] {
                              return saveXbm(module, out, saveWidth, saveHeight, scaleRows, buffer) ==
                                     FLT_SUCCESS;
                          });
    }

    // Loads first, then the small files, then saves, each group
    // interleaved within itself, with the written files flushed before
    // each: writing back hundreds of MB of inputs or saved text takes the
    // system a few seconds, and a group timed meanwhile pays for it. A
    // filter given on the command line picks the benchmarks instead, run as
    // one group, and the measurements outside Google Benchmark by the names
    // "small/pillow/Pillow", "small/syscalls", "process/hyperfine",
    // "peak/rss", "tool/dither", "tool/refusal" and "toolkit/pixbuf",
    // "toolkit/qt6", "toolkit/qt5".
    SummaryReporter reporter;
    const std::string filter = benchmark::GetBenchmarkFilter();
    const bool chosen = !filter.empty() && filter != "." && filter != "all";
    for (const char *group : {"^(load/|scale/.*/fltLoad/)", "^small/", "^(save/|scale/.*/fltSave/)"}) {
        sync();
        benchmark::RunSpecifiedBenchmarks(&reporter, chosen ? filter : group);
        // Pillow runs beside the in-process small-file readers, while the
        // machine is as it was for them.
        if ((chosen || std::strcmp(group, "^small/") == 0) && !pillowFiles.empty() &&
            picked(filter, "small/pillow/Pillow")) {
            std::printf("Timing Pillow in its own process ...\n");
            std::fflush(stdout);
            const std::vector<std::string> refused = small.pillow.refused;
            small.pillow = runPillow(XBM_BENCH_PILLOW_SCRIPT, pillowFiles, false);
            small.pillow.refused = refused;
        }
        if (chosen)
            break;
    }
    if (!smallFiles.empty() && picked(filter, "small/syscalls")) {
        std::printf("Counting system calls with strace ...\n");
        std::fflush(stdout);
        small.syscalls = countSmallFileSyscalls(XBM_BENCH_MODULE_PATH, smallFiles);
    }
    // The npm package in node, right after the native module's loads and
    // saves, on the same 8000x8000 files.
    NodeTiming node;
    node.why = "left out by the filter";
    if (picked(filter, "node/package")) {
        std::printf("Timing the npm package in node ...\n");
        std::fflush(stdout);
        node = timeNodePackage(XBM_BENCH_NODE_SCRIPT, XBM_BENCH_NPM_PACKAGE, space.loads[0].path,
                               "save" + space.saves[0].label + ".xbm");
    }
    // The plug-ins through their toolkits, on the same 8000x8000 file.
    const std::vector<ToolkitCase> toolkits = measureToolkitLoads(
        space.loads[0], [&filter](const std::string &name) { return picked(filter, name); });
    std::vector<TimedCommand> commands;
    bool processesTimed = false;
    if (picked(filter, "process/hyperfine")) {
        std::printf("Timing whole processes with hyperfine ...\n");
        std::fflush(stdout);
        processesTimed = timeProcesses(commands);
    }

    TargetTable targets;
    std::printf("\n==== Summary (cores: %ld) ====\n", sysconf(_SC_NPROCESSORS_ONLN));
    printLoadTable(reporter, space, targets);
    for (size_t i = 0; i < space.saves.size(); ++i)
        printSaveTable(reporter, space.saves[i], x11Label, savedTexts[i].size(), options.writeBuffer,
                       targets);
    printSmallFileTable(reporter, small, targets);
    printProcessTable(commands, processesTimed, targets);
    printScalingTable(reporter, space, scaledSaveBytes, targets);
    printNodeTable(reporter, node, space.loads[0], space.saves[0], targets);
    printToolkitTable(toolkits, space.loads[0], targets);
    std::fflush(stdout);
    std::vector<PeakRow> peaks;
    const bool peaksPicked = picked(filter, "peak/rss");
    if (peaksPicked) {
        printPeakTable("Peak memory",
                       operationPeaks(space, x11Writers[0]->hasDisplay(), options.writeBuffer));
        std::fflush(stdout);
        peaks = toolPeaks();
    }
    printToolPeaks(peaks, peaksPicked, targets);
#ifdef XBM_BENCH_XBMTOOL_PATH
    if (picked(filter, "tool/dither"))
        measureToolDither(XBM_BENCH_XBMTOOL_PATH, targets);
    if (picked(filter, "tool/refusal"))
        measureToolRefusal(XBM_BENCH_XBMTOOL_PATH, targets);
#endif
    targets.print();
    benchmark::Shutdown();
    return 0;
}

} // namespace
} // namespace bench

int main(int argc, char **argv)
{
    try {
        if (argc >= 2 && std::strcmp(argv[1], "--peak") == 0)
            return bench::runPeakOperation(std::vector<std::string>(argv + 2, argv + argc));
        return bench::runBenchmarks(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "xbm_bench: %s\n", error.what());
        return 1;
    }
}
