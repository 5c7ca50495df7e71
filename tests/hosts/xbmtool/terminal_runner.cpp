// SPDX-License-Identifier: MIT
#include "terminal_runner.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace {

// Closes a descriptor when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        close();
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const
    {
        return fd_;
    }
    // Setting fd_ to -1 means that closing by hand and then letting the destructor run closes the
    // descriptor once. A negative fd_, as after a failed open, is left alone.
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

} // namespace

std::optional<RunResult>
runToolOnTerminal(const std::vector<std::string> &args, unsigned short columns,
                  const std::vector<std::pair<std::string, std::string>> &extraEnvironment)
{
    Descriptor master(posix_openpt(O_RDWR | O_NOCTTY));
    if (master.get() < 0 || grantpt(master.get()) != 0 || unlockpt(master.get()) != 0)
        return std::nullopt;
    const char *slaveName = ptsname(master.get());
    if (slaveName == nullptr)
        return std::nullopt;
    // Held open until the child has it, so that the master reads until the
    // child's last byte and then fails with EIO.
    Descriptor slave(open(slaveName, O_RDWR | O_NOCTTY));
    if (slave.get() < 0)
        return std::nullopt;
    struct winsize size {};
    size.ws_col = columns;
    size.ws_row = 24;
    struct termios modes {};
    if (ioctl(slave.get(), TIOCSWINSZ, &size) != 0 || tcgetattr(slave.get(), &modes) != 0)
        return std::nullopt;
    // With OPOST on, a terminal would usually pass "\n" on as "\r\n", and out would hold bytes the
    // tool never wrote.
    modes.c_oflag &= static_cast<tcflag_t>(~OPOST);
    if (tcsetattr(slave.get(), TCSANOW, &modes) != 0)
        return std::nullopt;

    ScratchFolder capture;
    const std::string errPath = capture.file("stderr");
    std::vector<std::string> environment = toolEnvironment(extraEnvironment);
    // argv and envp hold bare pointers into tool, args and environment, so those strings must stay
    // as they are until execve. Both lists end in the null pointer that execve needs.
    std::vector<char *> argv;
    const std::string &tool = toolUnderTest().tool;
    argv.push_back(const_cast<char *>(tool.c_str()));
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork failed");
    if (child == 0) {
        // The child leaves with 126 when its output cannot be set up, and with 127 when execve
        // comes back, which it does on failure alone.
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || dup2(slave.get(), 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        ::close(master.get());
        ::close(slave.get());
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // If the parent kept this end open, the read below would wait for ever once the child had
    // gone.
    slave.close();

    RunResult result;
    char buffer[4096];
    // Reading comes before waitpid, since a child with more output than the terminal buffers would
    // block in its write and not end.
    for (;;) {
        const ssize_t got = read(master.get(), buffer, sizeof buffer);
        // A read broken off by a signal (EINTR) matches neither branch and is tried again; end of
        // file or another error ends the loop.
        if (got > 0)
            result.out.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    // A child ended by signal 9 gives 128 + 9 = 137.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.err = readFile(errPath);
    return result;
}
