// SPDX-License-Identifier: MIT
// What the runner does alike on every system; starting and waiting for a
// program is in posix_tool_process.cpp and win32_tool_process.cpp.
#include "tool_runner.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// A path in UTF-8, as the tool takes it, on every system.
std::filesystem::path fromUtf8(const std::string &path)
{
    // A path made from char8_t text is read as UTF-8. From plain char it would be read in the
    // system's narrow encoding, on Windows a code page.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

ToolUnderTest &selected()
{
    // Its strings are empty until selectInstalledTool fills them, so that call has to come before
    // the first run.
    static ToolUnderTest tool;
    return tool;
}

bool dropped(const std::string &entry, const Environment &replaced)
{
    // rfind at position 0 matches the start of the entry alone, and the "=" closes the name:
    // "COLUMNS=80" is dropped, "COLUMNS_MAX=80" is not.
    if (entry.rfind("XBMTOOL_MODULE=", 0) == 0 || entry.rfind("LD_LIBRARY_PATH=", 0) == 0 ||
        entry.rfind("COLUMNS=", 0) == 0)
        return true;
    for (const auto &[name, value] : replaced) {
        if (entry.rfind(name + "=", 0) == 0)
            return true;
    }
    return false;
}

} // namespace

const ToolUnderTest &toolUnderTest()
{
    return selected();
}

void selectInstalledTool(bool installed)
{
    ToolUnderTest &t = selected();
    if (installed) {
        t.tool = XBMTOOL_INSTALLED_TOOL;
        t.module = XBMTOOL_INSTALLED_MODULE;
    } else {
        t.tool = XBMTOOL_BUILT_TOOL;
        t.module = XBMTOOL_BUILT_MODULE;
    }
    t.kernel = XBMTOOL_KERNEL_LIBRARY;
    t.sourceDir = XBMTOOL_SOURCE_DIR;
}

std::vector<std::string> toolEnvironment(const Environment &extra)
{
    std::vector<std::string> environment;
    for (const std::string &entry : processEnvironment()) {
        if (!dropped(entry, extra))
            environment.push_back(entry);
    }
    // dropped() looks at inherited entries alone, so a variable it removes can still be set on
    // purpose: {"COLUMNS", "40"} adds "COLUMNS=40".
    for (const auto &[name, value] : extra)
        environment.push_back(name + "=" + value);
    return environment;
}

std::vector<std::string> toolCommand(const std::vector<std::string> &args)
{
    std::vector<std::string> argv = {toolUnderTest().tool};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

RunResult runProgram(const std::vector<std::string> &argv, const RunOptions &options)
{
    RunningProgram program(argv, options);
    return program.wait();
}

RunResult runTool(const std::vector<std::string> &args, const RunOptions &options)
{
    return runProgram(toolCommand(args), options);
}

RunResult runTool(const std::vector<std::string> &args, const Environment &extraEnvironment)
{
    RunOptions options;
    options.environment = extraEnvironment;
    return runTool(args, options);
}

RunResult RunningProgram::collect(RunResult result)
{
    // Tells the destructor that there is nothing left to kill or reap.
    waited_ = true;
    if (feeder_.joinable())
        feeder_.join();
    // The drainer appends to drained_ without a lock, so it must be joined before drained_ is read
    // below.
    if (drainer_.joinable())
        drainer_.join();
    result.out = outputPiped_ ? drained_ : readFile(capture_.file("stdout"));
    result.err = readFile(capture_.file("stderr"));
    return result;
}

bool waitUntil(const std::function<bool()> &ready)
{
    // 2000 rounds of 5 ms make the ten seconds, not counting the time ready() takes. The call
    // after the loop gives the condition a last chance after the final sleep.
    for (int i = 0; i < 2000; ++i) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ready();
}

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream file(fromUtf8(path), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in a failed state too, so this one check covers the open and
    // the write.
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string &path)
{
    std::ifstream file(fromUtf8(path), std::ios::binary);
    std::ostringstream bytes;
    // A file that cannot be opened gives no characters, so a missing file reads the same as an
    // empty one.
    bytes << file.rdbuf();
    return bytes.str();
}
