// SPDX-License-Identifier: MIT
#include "files.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

// Provides temporary directories, whole-file reads and writes, and a way to run a program and
// collect its exit code and output. A child writes straight into temporary files that this process
// keeps open; they are read only after the child has been waited for. The child gets this
// process's environment through environ.
extern char **environ;

namespace interop {

ScratchDir::ScratchDir()
{
    const char *tmp = getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/xbm_interop_XXXXXX";
    // On failure path_ stays empty, which callers can test and which makes the destructor skip the
    // removal.
    if (mkdtemp(pattern.data()) != nullptr)
        path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    // XBM_INTEROP_KEEP=1 leaves the files for a look at what a peer made.
    const char *keep = getenv("XBM_INTEROP_KEEP");
    if (keep != nullptr && strcmp(keep, "1") == 0) {
        fprintf(stderr, "kept %s\n", path_.c_str());
        return;
    }
    if (!path_.empty()) {
        // The overload with an error code reports failure without throwing; an exception leaving a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

bool readFile(const std::string &path, std::string *bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reaching the end of the file is normal here; only a real read error sets bad.
    return !in.bad();
}

bool writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

ProcessResult runProcess(const std::vector<std::string> &argv, const std::string &inputPath)
{
    ProcessResult result;
    // Output goes to unlinked temporary files rather than pipes: nothing to
    // drain while waiting, whatever the child writes.
    FILE *out = tmpfile();
    FILE *err = tmpfile();
    if (out == nullptr || err == nullptr) {
        if (out != nullptr)
            fclose(out);
        if (err != nullptr)
            fclose(err);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With /dev/null as input, a program that reads standard input sees its end at once instead of
    // waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.empty() ? "/dev/null" : inputPath.c_str(),
                                     O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fileno(out), 1);
    posix_spawn_file_actions_adddup2(&actions, fileno(err), 2);

    std::vector<char *> args;
    // The pointers refer to the strings in argv, which stay alive through the spawn. argv must not
    // be empty, since args[0] is the program to start.
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
        int status = 0;
        pid_t waited;
        // A signal can interrupt the wait while the child still runs, so EINTR means wait again.
        do {
            waited = waitpid(pid, &status, 0);
        } while (waited < 0 && errno == EINTR);
        // A child ended by a signal leaves exitCode at -1.
        if (waited == pid && WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);

    for (auto [stream, text] : {std::pair{out, &result.output}, std::pair{err, &result.errors}}) {
        // The child shares the file offset, which now stands after what it wrote, so reading must
        // go back to the start.
        rewind(stream);
        char chunk[4096];
        size_t got;
        while ((got = fread(chunk, 1, sizeof chunk, stream)) > 0)
            text->append(chunk, got);
        fclose(stream);
    }
    return result;
}

} // namespace interop
