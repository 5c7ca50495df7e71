// SPDX-License-Identifier: MIT
// Running xbmtool as a user would, and the files its tests work on.
#ifndef XBMTOOL_TESTS_TOOL_RUNNER_H
#define XBMTOOL_TESTS_TOOL_RUNNER_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "scratch_folder.h"

// The xbmtool under test: the one in the build tree, or the one installed
// into the test prefix (--installed).
struct ToolUnderTest {
    std::string tool;
    std::string module;    // the module it finds by itself
    std::string kernel;    // a library without the entry points
    std::string sourceDir; // the project's sources, for the sample
};
const ToolUnderTest &toolUnderTest();
void selectInstalledTool(bool installed);

struct RunResult {
    int exitStatus = -1; // 128 + the signal when one ended the process
    int signal = 0;      // the signal that ended the process, or 0
    std::string out;
    std::string err;
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// This process's environment, each variable as NAME=value.
std::vector<std::string> processEnvironment();

// This process's environment without XBMTOOL_MODULE, LD_LIBRARY_PATH or
// COLUMNS, plus the extra variables given, each replacing any of its name:
// what xbmtool runs in.
std::vector<std::string> toolEnvironment(const Environment &extra);

// How a run is set up beyond its arguments. The child always starts with
// SIGINT, SIGTERM, SIGHUP and SIGPIPE at their default actions and no
// signal blocked, whatever the test process has.
struct RunOptions {
    Environment environment; // set in the child, replacing any of the same name
    // Standard input: these bytes through a pipe, or the file inputFile, or
    // else the test's own.
    bool inputThroughPipe = false;
    std::string standardInput;
    std::string inputFile;
    // Standard output: a pipe that the runner drains (or, with
    // closeOutputPipe, one whose reading end is closed before the program
    // starts, so that its first write raises SIGPIPE), else a file.
    bool outputThroughPipe = false;
    bool closeOutputPipe = false;
    // A session of its own, as a job started from a terminal would be, so
    // that no signal is ignored for it as for a background job.
    bool ownSession = false;
    // Signals the program starts with ignored, as under nohup.
    std::vector<int> ignoredSignals;
    // The most address space the program may take (RLIMIT_AS), as under
    // ulimit -v; 0 for no limit. POSIX only.
    uint64_t addressSpaceLimit = 0;
};

// Runs xbmtool with args in toolEnvironment(extraEnvironment).
RunResult runTool(const std::vector<std::string> &args, const Environment &extraEnvironment = {});
RunResult runTool(const std::vector<std::string> &args, const RunOptions &options);

// The tool's arguments with the tool in front, for runProgram.
std::vector<std::string> toolCommand(const std::vector<std::string> &args);
// Runs a program found on PATH (argv[0]) in the tool's environment: setpriv
// or bash around the tool.
RunResult runProgram(const std::vector<std::string> &argv, const RunOptions &options);

// A program started without waiting for it, for tests that act while it
// runs.
class RunningProgram {
  public:
    RunningProgram(const std::vector<std::string> &argv, const RunOptions &options);
    ~RunningProgram(); // kills and reaps a program not yet waited for
    RunningProgram(const RunningProgram &) = delete;
    RunningProgram &operator=(const RunningProgram &) = delete;

    int pid() const
    {
        return pid_;
    }
    RunResult wait();

  private:
    // Once the program has ended: joins the threads that fed and drained it
    // and adds what it wrote to result (tool_runner.cpp, for every system).
    RunResult collect(RunResult result);

    ScratchFolder capture_;
    int pid_ = -1;
    void *process_ = nullptr; // the system's handle of it, where it has one
    bool waited_ = false;
    std::thread feeder_;
    std::thread drainer_;
    bool outputPiped_ = false;
    std::string drained_;
};

// Polls until ready() holds, for at most about ten seconds.
bool waitUntil(const std::function<bool()> &ready);

// The system's words for a library that does not exist, as the tool
// reports them after "cannot load the filter module: ".
std::string missingLibraryWords();
// Whether a file name may hold any byte but '/' and NUL (a tab, a newline,
// a backslash), as on POSIX; not on Windows.
bool fileNamesTakeAnyByte();

void writeFile(const std::string &path, const std::string &bytes);
std::string readFile(const std::string &path);
bool fileExists(const std::string &path);

#endif
