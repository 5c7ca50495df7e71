// SPDX-License-Identifier: MIT
// Programs started and waited for on POSIX: fork, execvpe, waitpid.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "tool_runner.h"

// Runs a program as a child process and gathers what it prints. The RunningProgram constructor
// builds the argument and environment arrays and any pipes before forking; the child then only
// sets up signals, limits and descriptors and executes the program. In the parent, one thread
// feeds standard input and another drains standard output, so neither pipe can stall the caller.
// wait reaps the child and passes its decoded status to collect, and the destructor kills a child
// that was not waited for.
extern char **environ;

namespace {

// Ignored signals and the blocked mask survive exec, so without this the program would inherit the
// test process's settings.
void resetSignals()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void writeAll(int fd, const std::string &bytes)
{
    // write may take only part of the bytes, so done marks where the next call resumes.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return; // the reader went: what it did not take is its business
        done += static_cast<size_t>(put);
    }
}

std::string readAll(int fd)
{
    std::string bytes;
    char buffer[65536];
    for (;;) {
        // Ends at end of file, which comes only once every copy of the writing end is closed, or
        // at an error, keeping what was read so far.
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return bytes;
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

} // namespace

std::vector<std::string> processEnvironment()
{
    std::vector<std::string> environment;
    for (char **entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    return environment;
}

RunningProgram::RunningProgram(const std::vector<std::string> &args, const RunOptions &options)
{
    const std::string outPath = capture_.file("stdout");
    const std::string errPath = capture_.file("stderr");

    std::vector<std::string> environment = toolEnvironment(options.environment);

    // exec wants writable char pointers, so they point into this copy; it must not change once
    // they are taken.
    std::vector<std::string> argvCopy = args;
    std::vector<char *> argv;
    for (std::string &arg : argvCopy)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // -1 marks an end that is not in use. O_CLOEXEC drops the originals at exec, while the copies
    // made by dup2 stay open; otherwise the program would hold the writing end of its own input
    // and never see it end.
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    if ((options.inputThroughPipe && pipe2(input, O_CLOEXEC) != 0) ||
        ((options.outputThroughPipe || options.closeOutputPipe) && pipe2(output, O_CLOEXEC) != 0))
        throw std::runtime_error("pipe failed");
    if (options.closeOutputPipe) {
        // Gone before the program exists: closed after the fork, the reading
        // end would still be open while the program ran ahead of this
        // thread, and its first write would fill the pipe instead of
        // raising SIGPIPE.
        close(output[0]);
        output[0] = -1;
    }

    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        resetSignals();
        // Comes after resetSignals, which would undo it for the signals it covers.
        for (const int signal : options.ignoredSignals)
            ::signal(signal, SIG_IGN);
        if (options.ownSession)
            setsid();
        if (options.addressSpaceLimit != 0) {
            const struct rlimit limit = {options.addressSpaceLimit, options.addressSpaceLimit};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(126);
        }
        // The pipe comes first, then the input file; with neither, the child keeps the standard
        // input it inherited.
        int in = input[0];
        if (!options.inputThroughPipe && !options.inputFile.empty())
            in = open(options.inputFile.c_str(), O_RDONLY);
        const int out =
            output[1] >= 0 ? output[1] : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        if (in >= 0 && dup2(in, 0) < 0)
            _exit(126);
        execvpe(argv[0], argv.data(), envp.data());
        // Reached only when exec fails. 127 sets that apart from the 126 of a failed setup, and
        // _exit skips the exit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    if (input[0] >= 0) {
        close(input[0]);
        // The thread owns its copy of the input and the descriptor; closing it is what tells the
        // program that its input has ended.
        feeder_ = std::thread([fd = input[1], bytes = options.standardInput] {
            writeAll(fd, bytes);
            close(fd);
        });
    }
    if (output[1] >= 0) {
        outputPiped_ = true;
        // While the parent held this end open, readAll in the drainer would never reach end of
        // file.
        close(output[1]);
        if (output[0] >= 0)
            drainer_ = std::thread([this, fd = output[0]] {
                drained_ = readAll(fd);
                close(fd);
            });
    }
}

RunningProgram::~RunningProgram()
{
    if (!waited_) {
        // Without the kill, wait would block until the program ended by itself.
        kill(pid_, SIGKILL);
        wait();
    }
}

RunResult RunningProgram::wait()
{
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    RunResult result;
    // Follows the shell's convention: death by SIGKILL, signal 9, gives exit status 137.
    if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
        result.exitStatus = 128 + result.signal;
    } else {
        result.exitStatus = WEXITSTATUS(status);
    }
    return collect(result);
}

std::string missingLibraryWords()
{
    return "cannot open shared object file: No such file or directory";
}

bool fileNamesTakeAnyByte()
{
    return true;
}

bool fileExists(const std::string &path)
{
    // F_OK asks only whether the path resolves, not whether it can be read; a dangling symbolic
    // link counts as absent.
    return access(path.c_str(), F_OK) == 0;
}
