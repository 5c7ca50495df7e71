// SPDX-License-Identifier: MIT
// What reading a small bitmap costs in system calls: fltInfo then fltLoad
// on each bitmap of the X11 collection (those the agreement manifest names,
// whatever else the folder holds), run by a small host under strace,
// must take at most eight calls a file (open, read and close for fltInfo's
// handle; open, the offset query, read and close for fltLoad's).
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "pinned_files.h"
#include "scratch_folder.h"

extern char **environ;

namespace {

constexpr int kMostCallsPerFile = 8;

bool peersRequired()
{
    const char *value = getenv("XBM_REQUIRE_PEERS");
    return value != nullptr && strcmp(value, "1") == 0;
}

#define SKIP_OR_FAIL(message)                                                                                \
    do {                                                                                                     \
        if (peersRequired())                                                                                 \
            FAIL() << message << " (XBM_REQUIRE_PEERS=1 makes this a failure)";                              \
        else                                                                                                 \
            GTEST_SKIP() << message;                                                                         \
    } while (0)

// Runs program with args, waits, and returns its exit status (-1 when it
// could not be run or did not exit).
int run(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t child;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The names of the system calls in each stretch of the trace between two
// marker calls.
std::vector<std::vector<std::string>> callsBetweenMarkers(const std::string &tracePath, bool &traced)
{
    // "name(" at the start of a line, after the process id that strace -f
    // puts there ("N  " in a file, "[pid N] " on a terminal).
    const std::regex call(R"(^(?:[0-9]+ +|\[pid +[0-9]+\] )?([a-z_0-9]+)\()");
    std::vector<std::vector<std::string>> stretches;
    std::ifstream trace(tracePath);
    std::string line;
    bool inStretch = false;
    traced = false;
    while (std::getline(trace, line)) {
        std::smatch match;
        if (!std::regex_search(line, match, call))
            continue;
        traced = true;
        const std::string name = match[1].str();
        if (name == "getppid") {
            stretches.emplace_back();
            inStretch = true;
        } else if (inStretch) {
            stretches.back().push_back(name);
        }
    }
    // The last marker opens no stretch of its own.
    if (!stretches.empty())
        stretches.pop_back();
    return stretches;
}

std::string summary(const std::vector<std::string> &calls)
{
    std::map<std::string, int> counts;
    for (const std::string &name : calls)
        ++counts[name];
    std::string text;
    for (const auto &[name, count] : counts)
        text += " " + name + " x" + std::to_string(count);
    return text;
}

TEST(KernelSystemCalls, InfoThenLoadOfEachX11BitmapTakesAtMostEight)
{
#if defined(XBM_SANITIZED)
    GTEST_SKIP()
        << "a sanitizer's runtime makes system calls of its own; the plain build counts the kernel's";
#endif
#if defined(XBM_EMULATOR)
    GTEST_SKIP() << "this build runs under " XBM_EMULATOR ", which strace cannot follow into the emulated "
                    "host, and whose own system calls it would count; the native build counts the kernel's";
#endif
    const std::string strace = XBM_STRACE;
    if (strace.empty() || access(strace.c_str(), X_OK) != 0)
        SKIP_OR_FAIL("strace is not installed (Debian package strace)");
    const PinnedFiles collection = pinnedFilesIn(XBM_X11_BITMAP_DIR, XBM_AGREEMENT_MANIFEST, "x11");
    ASSERT_TRUE(collection.manifestRead) << "cannot read " XBM_AGREEMENT_MANIFEST;
    const std::vector<std::string> bitmaps = pinnedPaths(collection, XBM_X11_BITMAP_DIR);
    if (bitmaps.empty())
        SKIP_OR_FAIL("none of the collection's bitmaps in " << XBM_X11_BITMAP_DIR
                                                            << " (Debian package xbitmaps)");

    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string tracePath = scratch.file("trace");
    std::vector<std::string> args = {strace, "-f", "-o", tracePath, XBM_PAIR_HOST};
    args.insert(args.end(), bitmaps.begin(), bitmaps.end());
    const int status = run(args);

    bool traced = false;
    const std::vector<std::vector<std::string>> stretches = callsBetweenMarkers(tracePath, traced);
    if (!traced)
        SKIP_OR_FAIL("strace could not trace here (ptrace not permitted?)");
    ASSERT_EQ(status, 0) << "the host failed on a bitmap, or strace did";
    ASSERT_EQ(stretches.size(), bitmaps.size());

    size_t total = 0;
    size_t most = 0;
    for (size_t i = 0; i < bitmaps.size(); ++i) {
        const std::vector<std::string> &calls = stretches[i];
        // Two opens and two closes at least: a stretch with fewer was not
        // the pair, and the trace was not read right.
        EXPECT_GE(calls.size(), 4u) << bitmaps[i] << ":" << summary(calls);
        EXPECT_LE(calls.size(), static_cast<size_t>(kMostCallsPerFile))
            << bitmaps[i] << ":" << summary(calls);
        total += calls.size();
        most = std::max(most, calls.size());
    }
    std::cout << bitmaps.size() << " bitmaps: " << total << " system calls, at most " << most
              << " for one file; " << bitmaps.front() << ":" << summary(stretches.front()) << "\n";
    std::cout << othersNote(collection, XBM_X11_BITMAP_DIR);
}

} // namespace
