// Times the module's fltLoad and fltSave against libX11, pbmtoxbm and a
// plain read() loop on generated files, and prints the ratios the
// performance targets are stated in, then peak memory per operation.
//
//   xbm_bench [--work=DIR] [Google Benchmark flags]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "child_process.h"
#include "common/xbm_status.h"
#include "inputs.h"
#include "module_host.h"
#include "peak_mode.h"
#include "summary.h"
#include "workspace.h"
#include "x11_peer.h"

namespace bench {
namespace {

constexpr size_t kPlainReadBuffer = 64 * 1024;
// The row writer hands the kernel pieces of at most 1024 bytes; for 8-bit
// values a full piece holds 146 values of 7 characters.
constexpr size_t kWriterPiece = 146 * 7;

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

template <typename Operation>
void registerTimed(const std::string &name, uint64_t bytes, double pixels, Operation operation)
{
    timed(benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &state) {
        for (auto _ : state) {
            if (!operation()) {
                state.SkipWithError("operation failed");
                break;
            }
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
        state.counters["Mpixel/s"] =
            benchmark::Counter(pixels * 1e-6 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    }));
}

bool plainReadLoop(const std::string &path)
{
    static thread_local std::vector<char> buffer(kPlainReadBuffer);
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    uint64_t total = 0;
    ssize_t got;
    while ((got = read(fd, buffer.data(), buffer.size())) > 0)
        total += static_cast<uint64_t>(got);
    close(fd);
    benchmark::DoNotOptimize(total);
    return got == 0;
}

// The floor under fltSave: its bytes written in its piece size with one
// write() each, and nothing else.
bool plainWriteLoop(const std::string &path, const std::vector<char> &bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t at = 0; at < bytes.size() && ok; at += kWriterPiece) {
        const size_t n = bytes.size() - at < kWriterPiece ? bytes.size() - at : kWriterPiece;
        ok = write(fd, bytes.data() + at, n) == static_cast<ssize_t>(n);
    }
    return close(fd) == 0 && ok;
}

std::vector<char> fileBytes(const std::string &path)
{
    std::vector<char> bytes(fileSize(path));
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 || read(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("cannot read " + path);
    close(fd);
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
            throw std::runtime_error("fltLoad does not reproduce " + input.path);
        if (&input - all.data() < static_cast<ptrdiff_t>(space.loads.size())) {
            const X11ReadOutcome x11 = x11ReadBitmapFile(input.path, true);
            if (x11.status != 0 || x11.checksum != expected)
                throw std::runtime_error("XReadBitmapFileData does not reproduce " + input.path);
        }
    }
}

// The saved file must load back to the image it was saved from.
void checkSave(const FilterModule &module, const Workspace &space, const std::string &path)
{
    const LoadOutcome back = loadXbm(module, path, space.saveWidth, space.saveHeight);
    if (back.status != FLT_SUCCESS ||
        back.checksum != imageChecksum(space.saveWidth, space.saveHeight, space.saveSeed))
        throw std::runtime_error("fltSave's file does not load back: " + path);
}

std::vector<PeakRow> operationPeaks(const Workspace &space, bool hasDisplay)
{
    const XbmInput &input = space.loads[0];
    const std::string w = std::to_string(input.width);
    const std::string h = std::to_string(input.height);
    const std::string seed = std::to_string(space.saveSeed);
    std::vector<PeakRow> rows;
    rows.push_back({"idle (this program, doing nothing)", peakOfOperation({"idle"})});
    rows.push_back({"read() loop over " + input.path, peakOfOperation({"read", input.path})});
    rows.push_back({"fltLoad " + input.path, peakOfOperation({"fltLoad", XBM_BENCH_MODULE_PATH, input.path, w, h})});
    rows.push_back({"XReadBitmapFileData " + input.path, peakOfOperation({"XReadBitmapFileData", input.path})});
    rows.push_back({"fltSave 8000x8000 (rows made on request)",
                    peakOfOperation({"fltSave", XBM_BENCH_MODULE_PATH, "peak_save.xbm", w, h, seed})});
    rows.push_back({std::string(hasDisplay ? "XWriteBitmapFile" : "libX11 text via stdio") + " 8000x8000",
                    peakOfOperation({"XWriteBitmapFile", "peak_x11.xbm", w, h, seed})});
    rows.push_back({"pbmtoxbm 8000x8000", peakOfOperation({"exec", "peak_pbm.xbm", "pbmtoxbm", space.savePbm})});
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
                        peakOfOperation({"exec", "-", XBM_BENCH_XBMTOOL_PATH, "decode", stem + ".xbm", stem + ".out.pbm"})});
        rows.push_back({"xbmtool encode " + stem + ".pbm to XBM",
                        peakOfOperation({"exec", "-", XBM_BENCH_XBMTOOL_PATH, "encode", stem + ".pbm", stem + ".out.xbm"})});
        for (const char *suffix : {".pbm", ".xbm", ".out.pbm", ".out.xbm"})
            std::remove((stem + suffix).c_str());
    }
#endif
    return rows;
}

void printToolDifference(const std::vector<PeakRow> &rows)
{
    if (rows.size() != 4) {
        std::printf("\nxbmtool memory check: xbmtool was not built (configure with XBM_TOOL=ON where "
                    "tools/xbmtool exists)\n");
        return;
    }
    printPeakTable("xbmtool peak memory, 8000x800 against 8000x80000 (target: differ by < 1 MB)", rows);
    if (rows[0].peakKiB < 0 || rows[1].peakKiB < 0 || rows[2].peakKiB < 0 || rows[3].peakKiB < 0)
        return;
    std::printf("growth: decode %+ld KiB, encode %+ld KiB\n", rows[2].peakKiB - rows[0].peakKiB,
                rows[3].peakKiB - rows[1].peakKiB);
}

int runBenchmarks(int argc, char **argv)
{
    std::string work = "xbm-bench-work";
    // A default that a flag given on the command line still overrides.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char *> passOn{argv[0], interleave};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--work=", 7) == 0)
            work = argv[i] + 7;
        else
            passOn.push_back(argv[i]);
    }
    int passOnCount = static_cast<int>(passOn.size());
    benchmark::Initialize(&passOnCount, passOn.data());
    if (benchmark::ReportUnrecognizedArguments(passOnCount, passOn.data()))
        return 2;

    mkdir(work.c_str(), 0755);
    if (chdir(work.c_str()) != 0) {
        std::fprintf(stderr, "xbm_bench: cannot enter %s\n", work.c_str());
        return 1;
    }
    const FilterModule module = openFilterModule(XBM_BENCH_MODULE_PATH);
    std::printf("Generating inputs in %s ...\n", work.c_str());
    std::fflush(stdout);
    const Workspace space = makeWorkspace();
    checkInputs(module, space);

    const Image saveImage = makeImage(space.saveWidth, space.saveHeight, space.saveSeed);
    const RowSource saveRows = [&saveImage](int32_t index, uint8_t *row) {
        std::memcpy(row, saveImage.row(index), static_cast<size_t>(saveImage.rowBytes));
    };
    const std::string savedPath = "save8000x8000.xbm";
    if (saveXbm(module, savedPath, space.saveWidth, space.saveHeight, saveRows) != FLT_SUCCESS)
        throw std::runtime_error("fltSave failed");
    checkSave(module, space, savedPath);
    const uint64_t savedBytes = fileSize(savedPath);

    X11Writer x11Writer;
    x11Writer.prepare(space.saveWidth, space.saveHeight, space.saveSeed);
    const std::string x11Label =
        x11Writer.hasDisplay() ? "XWriteBitmapFile (Xvfb)" : "libX11 text via stdio (no X display)";
    std::printf("X11 writer: %s\n", x11Label.c_str());

    for (const XbmInput &input : space.loads) {
        const double pixels = static_cast<double>(input.width) * input.height;
        registerTimed(loadName(input, "fltLoad"), input.bytes, pixels, [&module, input] {
            return loadXbm(module, input.path, input.width, input.height).status == FLT_SUCCESS;
        });
        registerTimed(loadName(input, "XReadBitmapFileData"), input.bytes, pixels,
                      [input] { return x11ReadBitmapFile(input.path, false).status == 0; });
        registerTimed(loadName(input, "read"), input.bytes, pixels, [input] { return plainReadLoop(input.path); });
    }

    const double savePixels = static_cast<double>(space.saveWidth) * space.saveHeight;
    registerTimed(saveName("fltSave"), savedBytes, savePixels, [&] {
        return saveXbm(module, savedPath, space.saveWidth, space.saveHeight, saveRows) == FLT_SUCCESS;
    });
    const std::vector<char> savedText = fileBytes(savedPath);
    registerTimed(saveName("write"), savedBytes, savePixels,
                  [&savedText] { return plainWriteLoop("write_8000x8000.xbm", savedText); });
    registerTimed(saveName("XWriteBitmapFile"), savedBytes, savePixels,
                  [&x11Writer] { return x11Writer.write("x11_8000x8000.xbm") == 0; });
    registerTimed(saveName("pbmtoxbm"), savedBytes, savePixels, [&space] {
        return runChild({"pbmtoxbm", space.savePbm}, "", "pbmtoxbm_8000x8000.xbm").ok();
    });

    std::vector<uint64_t> scaledSaveBytes;
    for (size_t i = 0; i < space.scaling.size(); ++i) {
        const XbmInput &input = space.scaling[i];
        const int32_t saveHeight = space.saveScalingHeights[i];
        const std::string out = "saved_" + input.path;
        const RowSource rows = [&saveImage](int32_t index, uint8_t *row) {
            std::memcpy(row, saveImage.row(index % saveImage.height), static_cast<size_t>(saveImage.rowBytes));
        };
        if (saveXbm(module, out, space.saveWidth, saveHeight, rows) != FLT_SUCCESS)
            throw std::runtime_error("fltSave failed on " + out);
        scaledSaveBytes.push_back(fileSize(out));
        const double pixels = static_cast<double>(input.width) * input.height;
        registerTimed(scaleName(input, "fltLoad"), input.bytes, pixels, [&module, input] {
            return loadXbm(module, input.path, input.width, input.height).status == FLT_SUCCESS;
        });
        registerTimed(scaleName(input, "fltSave"), scaledSaveBytes.back(),
                      static_cast<double>(space.saveWidth) * saveHeight, [&module, &space, out, saveHeight, rows] {
                          return saveXbm(module, out, space.saveWidth, saveHeight, rows) == FLT_SUCCESS;
                      });
    }

    // Loads first, then saves, each group interleaved within itself, with
    // the written files flushed before each: writing back hundreds of MB of
    // inputs or saved text takes the system a few seconds, and a group timed
    // meanwhile pays for it. A filter given on the command line picks the
    // benchmarks instead, run as one group.
    SummaryReporter reporter;
    const std::string filter = benchmark::GetBenchmarkFilter();
    const bool chosen = !filter.empty() && filter != "." && filter != "all";
    for (const char *group : {"^(load/|scale/.*/fltLoad/)", "^(save/|scale/.*/fltSave/)"}) {
        sync();
        benchmark::RunSpecifiedBenchmarks(&reporter, chosen ? filter : group);
        if (chosen)
            break;
    }

    std::printf("\n==== Summary (cores: %ld) ====\n", sysconf(_SC_NPROCESSORS_ONLN));
    printLoadTable(reporter, space);
    printSaveTable(reporter, space, x11Label, savedBytes);
    printScalingTable(reporter, space, scaledSaveBytes);
    std::fflush(stdout);
    printPeakTable("Peak memory", operationPeaks(space, x11Writer.hasDisplay()));
    std::fflush(stdout);
    printToolDifference(toolPeaks());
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
