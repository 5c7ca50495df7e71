// SPDX-License-Identifier: MIT
// Running decode or encode on one IN, or on many into a folder.
#include <cerrno>
#include <map>

#include "commands/commands.h"
#include "xbmhost/naming/file_extensions.h"
#include "common/xbm_status.h"
#include "output/input_spool.h"
#include "xbmhost/system/files.h"
#include "xbmhost/system/paths.h"

namespace {

// Looks the path up once and turns both ways it can be unusable, a failed lookup and a path that
// is no folder, into one failure that carries a system error.
bool checkOutputFolder(const std::string &folder, Failure &failure)
{
    FileLook info;
    // errno is read only when the lookup failed; a path that was found but is not a folder has no
    // error of its own, so it is given ENOTDIR.
    const int error = !lookAtPath(folder.c_str(), info) ? errno : info.folder ? 0 : ENOTDIR;
    if (error == 0)
        return true;
    failure = systemFailure(folder, "cannot be the -o folder", error, FLT_ERR_OPEN);
    return false;
}

} // namespace

// guardMemory turns a failed allocation into an ordinary failure, so in a batch one image too big
// for memory costs only its own output and the INs after it still run.
int runConversion(const std::string &in, const std::string &out, const Conversion &convert)
{
    Failure failure;
    if (guardMemory(inputName(in), failure, [&] { return convert(in, out, failure); }))
        return 0;
    reportFailure(failure);
    return 1;
}

int runBatch(const std::vector<std::string> &inputs, const std::string &folder, const std::string &extension,
             const Conversion &convert)
{
    Failure failure;
    if (!checkOutputFolder(folder, failure)) {
        reportFailure(failure);
        return 1;
    }
    // Each output's file name, and the IN that claimed it.
    std::map<std::string, std::string> claimed;
    int exitStatus = 0;
    for (const std::string &in : inputs) {
        const std::string stem = fileStem(in);
        if (stem.empty()) {
            exitStatus = 1;
            reportFailure(Failure{in, "has no file name to name its output after", FLT_ERR_NO_FILE_NAME});
            continue;
        }
        const std::string name = stem + "." + extension;
        const std::string out = joinPath(folder, name);
        // emplace leaves an existing entry alone, so earlier is the IN that claimed the name
        // first. The claim comes before the conversion and is kept if that fails. With extension
        // xbm, a/cat.pbm claims cat.xbm and b/cat.png is then refused.
        const auto [earlier, fresh] = claimed.emplace(name, in);
        if (!fresh) {
            exitStatus = 1;
            reportFailure(Failure{in,
                                  "its output would be " + out + ", as for " + earlier->second +
                                      " earlier in this run (the same name but for the extension): "
                                      "convert it on its own",
                                  FLT_ERR_OPEN});
            continue;
        }
        // runConversion returns 0 or 1, so once a failure has set the status, later successes
        // cannot clear it.
        exitStatus |= runConversion(in, out, convert);
    }
    return exitStatus;
}
