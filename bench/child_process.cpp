// SPDX-License-Identifier: MIT
#include "child_process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace bench {

// Forks, points the child's standard streams at the given files, executes the program and waits
// for it, so that one call yields exit code, wall time and peak memory. A failed fork returns with
// started still false; a failure after the fork shows only as an exit code, 126 when a stream
// cannot be redirected and 127 when the program cannot be executed.
ChildResult runChild(const std::vector<std::string> &argv, const std::string &stdinPath,
                     const std::string &stdoutPath, const std::string &stderrPath)
{
    ChildResult result;
    std::vector<char *> args;
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        if (!stdinPath.empty()) {
            const int in = open(stdinPath.c_str(), O_RDONLY);
            if (in < 0 || dup2(in, 0) < 0)
                _exit(126);
        }
        if (!stdoutPath.empty()) {
            const int out = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || dup2(out, 1) < 0)
                _exit(126);
        }
        if (!stderrPath.empty()) {
            const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err < 0 || dup2(err, 2) < 0)
                _exit(126);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    result.started = true;
    int status = 0;
    struct rusage usage {};
    pid_t waited;
    do {
        // A signal can interrupt the wait before the child ends; waiting again keeps the child
        // from being left unreaped.
        waited = wait4(pid, &status, 0, &usage);
    } while (waited < 0 && errno == EINTR);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A child killed by a signal leaves exitCode at -1, so ok() is false.
    if (waited == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    result.peakRssKiB = usage.ru_maxrss;
    return result;
}

} // namespace bench
