/*
 * Runs the selected tool in a child process and hands back its exit status and captured output,
 * with small file helpers for the tests around it. selectInstalledTool has to run before the first
 * runTool, since the paths start out empty. runTool builds arguments and environment first, forks,
 * redirects the child's output into files in a scratch folder, waits, and reads those files back
 * before the folder goes.
 */
#include "tool_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char **environ;

namespace {

// The function-local static is built on first use, so it does not depend on the order in which
// other globals are initialised.
ToolUnderTest &selected()
{
    static ToolUnderTest tool;
    return tool;
}

// Each length counts the '=' too, so only the exact name matches: "COLUMNS=80" is dropped, while
// "COLUMNS_X=80" stays.
bool dropped(const char *entry)
{
    return std::strncmp(entry, "XBMTOOL_MODULE=", 15) == 0 ||
           std::strncmp(entry, "LD_LIBRARY_PATH=", 16) == 0 || std::strncmp(entry, "COLUMNS=", 8) == 0;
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

std::vector<std::string> toolEnvironment(const std::vector<std::pair<std::string, std::string>> &extra)
{
    std::vector<std::string> environment;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        if (!dropped(*entry))
            environment.emplace_back(*entry);
    }
    // Added after the filter, so a test can set a dropped variable such as COLUMNS without the
    // caller's value coming first.
    for (const auto &[name, value] : extra)
        environment.push_back(name + "=" + value);
    return environment;
}

RunResult runTool(const std::vector<std::string> &args,
                  const std::vector<std::pair<std::string, std::string>> &extraEnvironment)
{
    ScratchFolder capture;
    const std::string outPath = capture.file("stdout");
    const std::string errPath = capture.file("stderr");

    std::vector<std::string> environment = toolEnvironment(extraEnvironment);

    // These arrays borrow the strings' storage, so args and environment must stay unchanged until
    // execve. Both end in a null pointer, as execve requires.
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
        // Files rather than pipes: the child can write any amount without the parent having to
        // drain it meanwhile.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails. _exit keeps the child from running the test program's
        // exit handlers or flushing its copied buffers.
        _exit(127);
    }
    int status = 0;
    // waitpid can be interrupted by a signal, hence the retry.
    while (waitpid(child, &status, 0) < 0) {
    }
    RunResult result;
    // Follows the shell's convention: a tool killed by SIGABRT (6) gives 134.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

ScratchFolder::ScratchFolder()
{
    const char *base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/xbmtool-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so pattern then holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::entries() const
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order.
    std::sort(names.begin(), names.end());
    return names;
}

void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string readFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

bool fileExists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}
