// SPDX-License-Identifier: MIT
#include "peak_mode.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "child_process.h"
#include "common/xbm_status.h"
#include "inputs.h"
#include "module_host.h"
#include "small_files.h"
#include "x11_peer.h"

namespace bench {
namespace {

// Measures the peak memory of one operation by giving it a process of its own. peakOfOperation
// starts this same program with --peak and sends its standard error to a report file; in that
// child, runPeakOperation does the work through runOperation, or starts another program for
// "exec", and prints one number. The parent reads the number back. Exit code 0 together with a
// readable number means success, and anything else becomes -1.
int32_t number(const std::string &text)
{
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

int plainRead(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 1;
    // One fixed 64 KiB buffer is reused, so the memory taken does not grow with the file's size.
    std::vector<char> buffer(64 * 1024);
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
    close(fd);
    return 0;
}

// The high-water mark of this process's memory since its exec.
long ownPeakKiB()
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // The literal prefix makes every other status line fail to match; if none matches, kib
        // stays -1.
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1)
            break;
    }
    std::fclose(status);
    return kib;
}

// Each operation is chosen by name and argument count together, the name itself being counted. A
// known name with the wrong count therefore ends at the usage error, code 2, while a failed
// operation gives 1.
int runOperation(const std::vector<std::string> &args)
{
    const std::string &operation = args.empty() ? std::string() : args[0];
    if (operation == "idle" && args.size() == 1)
        return 0;
    if (operation == "read" && args.size() == 2)
        return plainRead(args[1]);
    if (operation == "fltLoad" && args.size() == 5) {
        const FilterModule module(args[1]);
        return loadXbm(module, args[2], number(args[3]), number(args[4])).status == FLT_SUCCESS ? 0 : 1;
    }
    if (operation == "XReadBitmapFileData" && args.size() == 2)
        return x11ReadBitmapFile(args[1], false).status == 0 ? 0 : 1;
    if (operation == "fltSave" && args.size() == 7) {
        // Rows are generated as they are asked for: the host holds no image.
        const FilterModule module(args[1]);
        const int32_t width = number(args[3]);
        const uint64_t seed = std::strtoull(args[5].c_str(), nullptr, 10);
        const auto writeBuffer = static_cast<uint32_t>(std::strtoul(args[6].c_str(), nullptr, 10));
        // Eight pixels to a byte, rounded up: a width of 10 gives (10 + 7) / 8 = 2 bytes.
        const int32_t rowBytes = (width + 7) / 8;
        const RowSource rows = [&](int32_t index, uint8_t *row) { fillRow(seed, index, row, rowBytes); };
        return saveXbm(module, args[2], width, number(args[4]), rows, writeBuffer) == FLT_SUCCESS ? 0 : 1;
    }
    // Files start at args[3], after the name, module and round count; the list may be empty.
    if (operation == "smallFiles" && args.size() >= 3)
        return smallFilesOperation(args[1], number(args[2]),
                                   std::vector<std::string>(args.begin() + 3, args.end()));
    if (operation == "XWriteBitmapFile" && args.size() == 5) {
        X11Writer writer;
        writer.prepare(number(args[2]), number(args[3]), std::strtoull(args[4].c_str(), nullptr, 10));
        return writer.write(args[1]) == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "xbm_bench --peak: unknown operation\n");
    return 2;
}

} // namespace

int runPeakOperation(const std::vector<std::string> &args)
{
    if (!args.empty() && args[0] == "exec") {
        // Another program: this small process starts it and reports what
        // wait4 says of it (its peak includes the few pages it inherits).
        if (args.size() < 3)
            return 2;
        const std::string output = args[1] == "-" ? std::string() : args[1];
        const ChildResult child =
            runChild(std::vector<std::string>(args.begin() + 2, args.end()), "", output);
        if (!child.ok())
            return 1;
        // The started program's own peak is printed, since ownPeakKiB would measure this small
        // starter instead.
        std::fprintf(stderr, "%ld\n", child.peakRssKiB);
        return 0;
    }
    const int code = runOperation(args);
    // Read only after the operation has finished, so that the high-water mark covers all of it.
    if (code == 0)
        std::fprintf(stderr, "%ld\n", ownPeakKiB());
    return code;
}

long peakOfOperation(const std::vector<std::string> &args)
{
    // This link names the running binary whatever the working folder or PATH.
    std::vector<std::string> argv{"/proc/self/exe", "--peak"};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string report = "peak_report.txt";
    const ChildResult result = runChild(argv, "", "", report);
    long kib = -1;
    if (FILE *file = std::fopen(report.c_str(), "r")) {
        // A message in place of the number makes fscanf fail, which gives -1 just as a bad exit
        // code does.
        if (!result.ok() || std::fscanf(file, "%ld", &kib) != 1)
            kib = -1;
        std::fclose(file);
    }
    std::remove(report.c_str());
    return kib;
}

} // namespace bench
