// SPDX-License-Identifier: MIT
#include "netpbm_peer.h"

#include "files.h"
#include "peers.h"

namespace interop {

// Runs the external converters as child processes and turns each run into a success flag plus an
// error text. Every wrapper looks its program up on PATH at call time and treats a nonzero exit
// code as failure before it uses any output. The netpbm programs hand their result back as
// captured output, which is parsed or saved here, while convert writes its target file itself.
std::string xbmtopbmProgram()
{
    return findProgram({"xbmtopbm"});
}

std::string pbmtoxbmProgram()
{
    return findProgram({"pbmtoxbm"});
}

std::string convertProgram()
{
    return findProgram({"convert-im6.q16", "convert-im6", "convert"});
}

namespace {

std::string describeFailure(const std::string &program, const ProcessResult &run)
{
    return program + " exited with " + std::to_string(run.exitCode) + ": " + run.errors;
}

} // namespace

bool readWithXbmtopbm(const std::string &xbmPath, Bitmap *image, std::string *pbm, std::string *error)
{
    const ProcessResult run = runProcess({xbmtopbmProgram(), xbmPath});
    // On this path neither *image nor *pbm has been written, so callers must test the result
    // before using them.
    if (run.exitCode != 0) {
        *error = describeFailure("xbmtopbm", run);
        return false;
    }
    *pbm = run.output;
    return readPbm(run.output, image, error);
}

bool writeWithPbmtoxbm(const std::string &pbmPath, PbmtoxbmFlavour flavour, const std::string &xbmPath,
                       std::string *error)
{
    std::vector<std::string> argv = {pbmtoxbmProgram()};
    // x11 adds no option and so gets the program's default output.
    if (flavour == PbmtoxbmFlavour::x10)
        argv.push_back("-x10");
    argv.push_back(pbmPath);
    const ProcessResult run = runProcess(argv);
    if (run.exitCode != 0) {
        *error = describeFailure("pbmtoxbm", run);
        return false;
    }
    if (!writeFile(xbmPath, run.output)) {
        *error = "cannot write " + xbmPath;
        return false;
    }
    return true;
}

bool writeWithConvert(const std::string &pbmPath, const std::string &xbmPath, std::string *error)
{
    const ProcessResult run = runProcess({convertProgram(), pbmPath, xbmPath});
    if (run.exitCode != 0) {
        *error = describeFailure("convert", run);
        return false;
    }
    return true;
}

} // namespace interop
