// SPDX-License-Identifier: MIT
#include "small_files.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "child_process.h"
#include "common/xbm_status.h"
#include "inputs.h"
#include "x11_peer.h"

namespace bench {
namespace {

// Rounds of the busier strace run; the other makes one.
constexpr int kStraceRounds = 21;

// Resolves the link to a real path because the result is passed to strace as an argument: there,
// /proc/self/exe would name strace itself. readlink adds no terminating zero, so the string is
// built from the returned length.
std::string ownExecutable()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return "";
    return std::string(path, static_cast<size_t>(length));
}

// strace -c's table: "% time seconds usecs/call calls [errors] syscall",
// between two rules of dashes, then the total. Calls by name.
std::map<std::string, long> readStraceTable(const std::string &path)
{
    std::map<std::string, long> calls;
    FILE *file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return calls;
    char line[512];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char *fields[8];
        int count = 0;
        for (char *token = std::strtok(line, " \t\n"); token != nullptr && count < 8;
             token = std::strtok(nullptr, " \t\n"))
            fields[count++] = token;
        // A row has five fields, or six when the errors column is filled. The heading has more,
        // and the dashed rules contain no dot, so both are skipped.
        if (count < 5 || count > 6 || std::strchr(fields[0], '.') == nullptr)
            continue;
        char *end = nullptr;
        const long n = std::strtol(fields[3], &end, 10);
        if (end == fields[3] || *end != '\0')
            continue;
        // The call count is the fourth field either way, but the name is the last: "40.00 0.000200
        // 2 100 openat" stores 100 under openat. The total row is kept too, under "total", where
        // countSmallFileSyscalls looks it up.
        calls[fields[count - 1]] = n;
    }
    std::fclose(file);
    return calls;
}

bool straceRun(const std::string &modulePath, int rounds, const std::vector<std::string> &files,
               const std::string &table)
{
    // The arguments after --peak must keep the order that runOperation expects: module, rounds,
    // then files. The table goes to its own file by -o, apart from the traced program's error
    // output.
    std::vector<std::string> argv{
        "strace",        "-f",     "-c",         "-o",       table,
        ownExecutable(), "--peak", "smallFiles", modulePath, std::to_string(rounds)};
    argv.insert(argv.end(), files.begin(), files.end());
    return runChild(argv, "", "strace.out", "strace.err").ok();
}

} // namespace

std::vector<std::string> listFolder(const std::string &folder)
{
    std::vector<std::string> files;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return files;
    while (const dirent *entry = readdir(dir)) {
        const std::string path = folder + "/" + entry->d_name;
        if (entry->d_name[0] != '.' && fileExists(path))
            files.push_back(path);
    }
    closedir(dir);
    // readdir promises no order; sorting makes each run visit the files in the same sequence.
    std::sort(files.begin(), files.end());
    return files;
}

bool moduleReadsAll(const FilterModule &module, const std::vector<std::string> &files)
{
    for (const std::string &path : files) {
        const InfoOutcome info = infoXbm(module, path);
        // The load needs the size that infoXbm found, so it is attempted only once that status is
        // good.
        if (info.status != FLT_SUCCESS ||
            loadXbmBare(module, path, info.width, info.height).status != FLT_SUCCESS)
            return false;
    }
    return true;
}

bool x11ReadsAll(const std::vector<std::string> &files)
{
    for (const std::string &path : files) {
        if (x11ReadBitmapFile(path, false).status != 0)
            return false;
    }
    return true;
}

void checkSmallFiles(const FilterModule &module, const std::vector<std::string> &files)
{
    for (const std::string &path : files) {
        const InfoOutcome info = infoXbm(module, path);
        const X11ReadOutcome x11 = x11ReadBitmapFile(path, true);
        // libX11 is the reference here, so its own failure is reported first, before any
        // comparison with its results.
        if (x11.status != 0)
            throw std::runtime_error("XReadBitmapFileData cannot read " + path);
        if (info.status != FLT_SUCCESS || info.width != static_cast<int32_t>(x11.width) ||
            info.height != static_cast<int32_t>(x11.height))
            throw std::runtime_error("fltInfo does not give libX11's size for " + path);
        // Through the callback that is timed, padding bits and all, as
        // libX11 keeps them.
        const LoadOutcome ours = loadXbmBare(module, path, info.width, info.height);
        // The row count is checked as well as the checksum, so a load must deliver the full height
        // to pass.
        if (ours.status != FLT_SUCCESS || ours.rows != info.height || ours.checksum != x11.checksum)
            throw std::runtime_error("fltLoad does not give libX11's rows for " + path);
    }
}

PillowTiming runPillow(const std::string &script, const std::vector<std::string> &files, bool checkOnly)
{
    PillowTiming timing;
    // Debian's python3-pil is installed for the system's interpreter.
    std::vector<std::string> argv{"/usr/bin/python3", script};
    if (checkOnly)
        argv.push_back("--check");
    argv.insert(argv.end(), files.begin(), files.end());
    const std::string report = "pillow.txt";
    if (!runChild(argv, "", report, "pillow.err").ok())
        return timing;
    FILE *file = std::fopen(report.c_str(), "r");
    if (file == nullptr)
        return timing;
    char line[4096];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        // The newline is cut so that a refused entry holds just the text after its prefix. The 8
        // and 17 below are the lengths of the two prefixes, trailing space included.
        line[std::strcspn(line, "\n")] = '\0';
        if (std::strncmp(line, "refused ", 8) == 0)
            timing.refused.push_back(line + 8);
        else if (std::strncmp(line, "seconds per file ", 17) == 0)
            timing.secondsPerFile = std::strtod(line + 17, nullptr);
    }
    std::fclose(file);
    // A check-only run is judged by its exit alone, as it needs no timing; otherwise a positive
    // time must have been reported.
    timing.ran = checkOnly || timing.secondsPerFile > 0;
    return timing;
}

SyscallCount countSmallFileSyscalls(const std::string &modulePath, const std::vector<std::string> &files)
{
    SyscallCount count;
    // The one-round run comes first, and the longer one is started only if it succeeded. Any
    // failure returns the default count, with ran still false.
    if (files.empty() || !straceRun(modulePath, 1, files, "strace-1.txt") ||
        !straceRun(modulePath, kStraceRounds, files, "strace-many.txt"))
        return count;
    const std::map<std::string, long> once = readStraceTable("strace-1.txt");
    const std::map<std::string, long> many = readStraceTable("strace-many.txt");
    const auto total = [](const std::map<std::string, long> &table) {
        const auto found = table.find("total");
        return found == table.end() ? -1L : found->second;
    };
    if (total(once) < 0 || total(many) < 0)
        return count;
    // Only the rounds beyond the first remain after the subtraction. With 10 files that is 20 * 10
    // = 200 passes; totals of 300 and 1500 calls then give 1200 / 200 = 6 per file.
    const double passes = static_cast<double>(kStraceRounds - 1) * static_cast<double>(files.size());
    count.ran = true;
    count.perFile = static_cast<double>(total(many) - total(once)) / passes;
    for (const auto &[name, calls] : many) {
        const auto before = once.find(name);
        // A call absent from the short run counts as 0 there. Calls made equally often in both
        // runs belong to start-up and are left out, and so is the total, which perFile already
        // holds.
        const long extra = calls - (before == once.end() ? 0 : before->second);
        if (name != "total" && extra != 0)
            count.perFileByCall[name] = static_cast<double>(extra) / passes;
    }
    return count;
}

int smallFilesOperation(const std::string &modulePath, int rounds, const std::vector<std::string> &files)
{
    // Loaded once, outside the loop, so that its system calls are the same for any number of
    // rounds and cancel in the difference.
    const FilterModule module(modulePath);
    for (int round = 0; round < rounds; ++round) {
        if (!moduleReadsAll(module, files))
            return 1;
    }
    return 0;
}

} // namespace bench
