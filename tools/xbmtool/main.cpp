// xbmtool: a command-line host for the XBM filter module.
#include <cstdio>

#include "command_line.h"
#include "commands.h"
#include "failure.h"
#include "filter_module.h"

#ifndef XBMTOOL_VERSION
#define XBMTOOL_VERSION "unknown"
#endif

namespace {

constexpr int kExitUsage = 2;

const char kHelp[] = "Usage: xbmtool [--module PATH] COMMAND ARGUMENTS\n"
                     "Reads and writes XBM (X BitMap) images through the libxbmflt filter module.\n"
                     "\n"
                     "Commands:\n"
                     "  info FILE...                one line per XBM file: size, bits per pixel and\n"
                     "                              uncompressed size, or why it cannot be used\n"
                     "  decode IN.xbm OUT           write IN as OUT: binary PBM (P4) when OUT ends in\n"
                     "                              .pbm, 1-bit greyscale PNG when it ends in .png;\n"
                     "                              '-' writes PBM to standard output\n"
                     "  encode [--invert] IN OUT    save the PBM (P1 or P4) or PNG image IN as XBM\n"
                     "                              text in OUT; PNG colours are composited on white\n"
                     "                              and thresholded at mid-grey; --invert writes the\n"
                     "                              complement\n"
                     "\n"
                     "Options:\n"
                     "  --module PATH   load this filter module; without it XBMTOOL_MODULE names\n"
                     "                  one, else the module installed beside xbmtool is used\n"
                     "  --help          show this help\n"
                     "  --version       show the version\n"
                     "\n"
                     "Black is a set bit throughout: a set XBM bit, a PBM 1 and a black PNG pixel.\n"
                     "Outputs are written beside OUT and renamed into place only on success.\n"
                     "Exit status: 0 when every file succeeded, 1 when any failed, 2 for a usage error.\n";

} // namespace

int main(int argc, char **argv)
{
    CommandLine line;
    std::string usageError;
    if (!parseCommandLine(argc, argv, line, usageError)) {
        reportUsageError(usageError);
        return kExitUsage;
    }
    if (line.help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (line.version) {
        std::printf("xbmtool %s\n", XBMTOOL_VERSION);
        return 0;
    }
    DecodeTarget target = DecodeTarget::Pbm;
    if (!checkCommand(line, usageError)) {
        reportUsageError(usageError);
        return kExitUsage;
    }
    if (line.command == "decode" && !decodeTargetFor(line.operands[1], target)) {
        reportUsageError("decode writes OUT.pbm, OUT.png or - (PBM to standard output), not " +
                         line.operands[1]);
        return kExitUsage;
    }

    FilterModule module;
    Failure failure;
    if (!module.load(line.modulePath, failure)) {
        reportFailure(failure);
        return 1;
    }
    if (line.command == "info")
        return runInfo(module, line.operands);
    if (line.command == "decode")
        return runDecode(module, line.operands[0], line.operands[1], target);
    return runEncode(module, line.operands[0], line.operands[1], line.invert);
}
