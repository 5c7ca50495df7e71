// xbmtool: a command-line host for the XBM filter module.
#include <cstdio>

#include "command_line.h"
#include "commands.h"
#include "failure.h"
#include "filter_module.h"

#ifndef XBMTOOL_VERSION
// Used when the build defines no version, so that --version still prints a line.
#define XBMTOOL_VERSION "unknown"
#endif

namespace {

// Returned for a command line that cannot be carried out as written. A module that fails to load
// gives 1 instead, so scripts can tell the two apart.
constexpr int kExitUsage = 2;

// Adjacent literals join into one string, so each line needs its own \n. A doubled backslash here
// prints as a single one. The exit statuses in the last line must agree with kExitUsage and with
// what main and the commands return.
const char kHelp[] = "Usage: xbmtool [--module PATH] COMMAND ARGUMENTS\n"
                     "Reads and writes XBM (X BitMap) images through the libxbmflt filter module.\n"
                     "\n"
                     "Commands:\n"
                     "  info [--format=tsv] FILE... one line per XBM file: size, bits per pixel and\n"
                     "                              uncompressed size, or why it cannot be used;\n"
                     "                              --format=tsv gives tab-separated fields instead:\n"
                     "                              file, width, height, element size (8 or 16),\n"
                     "                              status (FLT_SUCCESS, or the failure's status name\n"
                     "                              with the size fields empty); \\t \\r \\n \\\\ stand\n"
                     "                              for tab, CR, LF and \\ in the file name\n"
                     "  decode IN.xbm OUT           write IN as OUT: binary PBM (P4) when OUT ends in\n"
                     "                              .pbm, 1-bit greyscale PNG when it ends in .png;\n"
                     "                              '-' writes PBM to standard output\n"
                     "  encode [--invert] IN OUT    save the PBM (P1 or P4) or PNG image IN as XBM\n"
                     "                              text in OUT; PNG colours are composited on white\n"
                     "                              and thresholded at mid-grey; --invert writes the\n"
                     "                              complement\n"
                     "  show [--ascii] FILE...      draw each XBM image on the terminal under a line\n"
                     "                              with its name and size: two pixel rows per line\n"
                     "                              in half blocks, or with --ascii one row per line\n"
                     "                              in '#' (black) and '.' (white); an image wider\n"
                     "                              than COLUMNS, else the terminal, is scaled down\n"
                     "                              by a whole factor k, each shown pixel black when\n"
                     "                              any pixel of its k x k box is black\n"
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

// Everything that can be judged from the command line alone is settled before the module is
// loaded, so a usage error is reported as such even where no module can be found. After that one
// command runs, and its result becomes the exit status.
int main(int argc, char **argv)
{
    CommandLine line;
    std::string usageError;
    if (!parseCommandLine(argc, argv, line, usageError)) {
        reportUsageError(usageError);
        return kExitUsage;
    }
    // Help and version are answered before checkCommand, so they need neither a valid command nor
    // a module. When both are set, help wins and the version is not printed.
    if (line.help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (line.version) {
        std::printf("xbmtool %s\n", XBMTOOL_VERSION);
        return 0;
    }
    // Only decode changes this value; for the other commands it is never read.
    DecodeTarget target = DecodeTarget::Pbm;
    // This has to come before operands are used: the indexing of operands[0] and operands[1] below
    // has no bounds check of its own and relies on the operand count having been checked here.
    if (!checkCommand(line, usageError)) {
        reportUsageError(usageError);
        return kExitUsage;
    }
    // The output name is examined only for decode, since && stops at the first false test. Doing
    // it here refuses an unsupported name before the module is loaded or any file is opened.
    if (line.command == "decode" && !decodeTargetFor(line.operands[1], target)) {
        reportUsageError("decode writes OUT.pbm, OUT.png or - (PBM to standard output), not " +
                         line.operands[1]);
        return kExitUsage;
    }

    // An empty format means that none was given and leaves the text form in place.
    InfoFormat infoFormat = InfoFormat::Text;
    if (!line.format.empty() && !infoFormatFor(line.format, infoFormat)) {
        reportUsageError("--format takes text or tsv, not " + line.format);
        return kExitUsage;
    }

    // Lives until main returns, so it outlasts the command that is handed a reference to it.
    FilterModule module;
    Failure failure;
    // The command line was valid, so this failure exits with 1 and not with kExitUsage.
    if (!module.load(line.modulePath, failure)) {
        reportFailure(failure);
        return 1;
    }
    if (line.command == "info")
        return runInfo(module, line.operands, infoFormat);
    if (line.command == "show")
        return runShow(module, line.operands, line.ascii);
    if (line.command == "decode")
        return runDecode(module, line.operands[0], line.operands[1], target);
    // Encode has no test of its own: any command name not matched above ends up here. A new
    // command therefore needs its own branch before this line as well as acceptance by
    // checkCommand.
    return runEncode(module, line.operands[0], line.operands[1], line.invert);
}
