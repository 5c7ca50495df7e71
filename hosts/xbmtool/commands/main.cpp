// SPDX-License-Identifier: MIT
// xbmtool: a command-line host for the XBM filter module.
#include <cstdio>
#include <new>
#include <stdexcept>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "xbmhost/naming/file_extensions.h"
#include "commands/filter_module.h"
#include "common/xbm_status.h"
#include "xbmhost/refusals/failure.h"
#include "output/signal_cleanup.h"
#include "xbmhost/system/descriptor.h"
#include "system/entry.h"
#include "xbmhost/system/files.h"

#ifndef XBMTOOL_VERSION
// Turns a command line into one run of the tool and its exit status. toolMain wraps runTool, which
// parses the line, answers help and version, refuses bad usage and only then loads the module, so
// the usage errors reported here appear even when no module can be loaded. Info and show take the
// whole operand list as files. Decode and encode are each reduced to one Conversion, which
// runBatch applies to many inputs and runConversion to a single IN and OUT.
#define XBMTOOL_VERSION "unknown"
#endif

namespace {

// Kept apart from 1, which means that a file, the module or memory failed; scripts can tell the
// two by the status, as the help text promises.
constexpr int kExitUsage = 2;

// Printed as it stands, with no format processing. Backslashes are doubled for the compiler, so
// the four in the info entry print as two, which is how the tsv output writes a single one. The
// exit statuses and format names given here are set in code elsewhere and have to be changed
// together with it.
const char kHelp[] = "Usage: xbmtool [--module PATH] COMMAND ARGUMENTS\n"
                     "Reads and writes XBM (X BitMap) images through the libxbmflt filter module.\n"
                     "\n"
                     "Commands:\n"
                     "  info [--format=tsv] FILE... one line per XBM file: size, bits per pixel and\n"
                     "                              uncompressed size, or why it cannot be used;\n"
                     "                              --format=tsv gives tab-separated fields instead:\n"
                     "                              file, width, height, element size (8 or 16),\n"
                     "                              status (FLT_SUCCESS, or the failure's status name\n"
                     "                              with the size fields empty), hot spot x and y\n"
                     "                              (empty when there is none); \\t \\r \\n \\\\ stand\n"
                     "                              for tab, CR, LF and \\ in the file name. The text\n"
                     "                              line ends in ', hot spot X,Y' when the file has\n"
                     "                              one (#define NAME_x_hot and NAME_y_hot)\n"
                     "  decode IN.xbm OUT           write IN as binary PBM (P4) or as 1-bit greyscale\n"
                     "                              PNG: --to pbm or --to png says which, else OUT's\n"
                     "                              extension (.pbm or .png) does; '-' gets PBM\n"
                     "  decode [--to pbm|png] -o DIR IN.xbm...\n"
                     "                              write each IN as DIR/STEM.pbm, or .png with\n"
                     "                              --to png, STEM being IN's file name without its\n"
                     "                              extension\n"
                     "  encode [--invert] [--threshold=PERCENT | --dither] IN OUT\n"
                     "                              save the PBM (P1 or P4), PGM (P2 or P5), PPM (P3\n"
                     "                              or P6) or PNG image IN as XBM text in OUT. Grey\n"
                     "                              and colour pixels are composited on white by\n"
                     "                              their alpha and taken at their luminance (grey,\n"
                     "                              or 0.299 R + 0.587 G + 0.114 B); a pixel is black\n"
                     "                              when that is below PERCENT of white (0 to 100,\n"
                     "                              50 without the option; at 16-bit levels,\n"
                     "                              rounded up), or with --dither as\n"
                     "                              Floyd-Steinberg error diffusion decides;\n"
                     "                              --invert writes the complement. The image is\n"
                     "                              named after OUT\n"
                     "                              ('out/my icon.xbm' gives my_icon_xbm), or after\n"
                     "                              NAME with --name NAME; on standard output, after\n"
                     "                              IN without its extension ('noname' for standard\n"
                     "                              input). OUT may not end in .png, .pbm, .pgm, .ppm\n"
                     "  encode --hot-spot X,Y IN OUT\n"
                     "                              also write the hot spot X,Y, a pixel of the\n"
                     "                              image, as #define NAME_x_hot and NAME_y_hot lines\n"
                     "                              after the height line, as libX11 writes them\n"
                     "  encode [--invert] [--threshold=PERCENT | --dither] -o DIR IN...\n"
                     "                              save each IN as DIR/STEM.xbm, an image named\n"
                     "                              STEM_xbm\n"
                     "  show [--ascii] FILE...      draw each XBM image on the terminal under a line\n"
                     "                              with its name and size: two pixel rows per line\n"
                     "                              in half blocks, or with --ascii one row per line\n"
                     "                              in '#' (black) and '.' (white); an image wider\n"
                     "                              than COLUMNS, else the terminal, is scaled down\n"
                     "                              by a whole factor k, each shown pixel black when\n"
                     "                              any pixel of its k x k box is black; the line\n"
                     "                              names the hot spot, and --ascii draws it as '+'\n"
                     "                              (white) or '@' (black)\n"
                     "  info, decode, show --lenient\n"
                     "                              read too what netpbm's xbmtopbm reads where the\n"
                     "                              module refuses: the first char or short array\n"
                     "                              after the width and height, whatever its name,\n"
                     "                              and bytes outside printable ASCII in comments\n"
                     "                              (as '?'); one line on standard error for each\n"
                     "                              thing let pass\n"
                     "\n"
                     "IN and OUT:\n"
                     "  '-' is standard input as IN and standard output as OUT. An IN that cannot\n"
                     "  be repositioned (a pipe, a FIFO) is read to its end before decoding.\n"
                     "  OUT is opened as a shell redirection would open it, so it must be writable\n"
                     "  as one would judge it. A regular file is made in full under a temporary\n"
                     "  name beside it and renamed into place only on success, keeping its\n"
                     "  permissions (never setuid, setgid or sticky) and, where allowed, its owner\n"
                     "  and group; through a symbolic link, the file it points to is replaced and\n"
                     "  the link stays. A file with several hard links, or in a folder where no\n"
                     "  temporary entry can be made, is made in full in $TMPDIR and then rewritten\n"
                     "  in place. Anything else (a device, a FIFO, a terminal) is written into as\n"
                     "  it is. A folder is refused.\n"
                     "  With -o DIR, DIR must be a folder, and each output follows these rules.\n"
                     "  A file that fails is reported and the others go on. An IN of the same\n"
                     "  STEM as an earlier one fails, so that no output overwrites another; '-'\n"
                     "  has no name to give its output.\n"
                     "  SIGINT, SIGTERM, SIGHUP and SIGPIPE remove every temporary file, leave OUT\n"
                     "  as it was (with -o, the outputs already made stay), and end xbmtool by\n"
                     "  that signal (exit status 128 + its number).\n"
                     "\n"
                     "Options:\n"
                     "  --module PATH   load this filter module; without it XBMTOOL_MODULE names\n"
                     "                  one, else the module installed beside xbmtool is used\n"
                     "  --help          show this help\n"
                     "  --version       show the version\n"
                     "\n"
                     "Black is a set bit throughout: a set XBM bit, a PBM 1 and a black PNG pixel.\n"
                     "Exit status: 0 when every file succeeded, 1 when any failed, 2 for a usage error.\n";

// An OUT that is a folder is that, whatever its name says about a format.
bool refuseFolderOut(const CommandLine &line)
{
    // In a batch the operands are all inputs, and info and show have no OUT, so operands[1] would
    // be the wrong file or none at all. This test has to stay ahead of the indexing below.
    if (line.batch || (line.command != "decode" && line.command != "encode"))
        return false;
    // Nothing here checks that there are two operands; the call relies on checkCommand having
    // accepted the line first.
    const std::string &out = line.operands[1];
    FileLook found;
    // '-' means standard output and is not looked up as a path. A path that cannot be looked at
    // passes too, since an OUT need not exist yet; opening it later gives the reason if it cannot
    // be made.
    if (out == "-" || !lookAtPath(out.c_str(), found) || !found.folder)
        return false;
    // Reported as a failure of the file OUT, not as a usage error, so the caller ends with 1
    // instead of 2.
    reportFailure(Failure{out, "cannot open for writing: Is a directory", FLT_ERR_OPEN});
    return true;
}

// Returns the process's exit status. The order of the steps matters: each check relies on those
// before it, and no image is read until all of them have passed.
int runTool(int argc, char **argv)
{
    // Lives until the run ends, because the conversions below hold it by reference.
    CommandLine line;
    std::string usageError;
    if (!parseCommandLine(argc, argv, line, usageError)) {
        reportUsageError(usageError);
        return kExitUsage;
    }
    // Answered before checkCommand, so that asking for help or the version does not also require a
    // valid command with its operands.
    if (line.help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (line.version) {
        // One write, as standard output's stream would make of the line,
        // without the look at the file that the stream takes to set itself
        // up. A failure goes unreported, as it did there.
        const std::string version = std::string("xbmtool ") + XBMTOOL_VERSION + "\n";
        writeAll(kStandardOutput, reinterpret_cast<const unsigned char *>(version.data()), version.size());
        return 0;
    }
    // Only a starting value: decodeTargetFor settles it for decode, and the other commands do not
    // read it.
    DecodeTarget target = DecodeTarget::Pbm;
    // From here on the code indexes operands and compares command names without further checks, so
    // this has to come first.
    if (!checkCommand(line, usageError)) {
        reportUsageError(usageError);
        return kExitUsage;
    }
    // Ahead of the two checks on OUT's name, so that a folder is reported as one. With a folder
    // called icons.png, encode would otherwise complain about the extension and end with 2 where
    // this gives 1.
    if (refuseFolderOut(line))
        return 1;
    // In a batch, operands[1] is a second input or absent, so it is not offered as an OUT name and
    // cannot decide the format.
    if (line.command == "decode" && !decodeTargetFor(line.to, line.batch ? "" : line.operands[1], target)) {
        reportUsageError("decode writes OUT.pbm, OUT.png or - (PBM to standard output), not " +
                         line.operands[1] + "; --to pbm or --to png names the format for any OUT");
        return kExitUsage;
    }
    // Stays null for decode and for a batch, whose outputs get the extension xbm below; only an
    // OUT that the user named for encode can carry a misleading one.
    const char *imageExtension =
        line.command == "encode" && !line.batch ? imageExtensionOf(line.operands[1]) : nullptr;
    if (imageExtension != nullptr) {
        reportUsageError(std::string("encode writes XBM text, which an OUT ending in ") + imageExtension +
                         " would misname: end it in .xbm (decode writes PBM and PNG)");
        return kExitUsage;
    }
    // Done before runBatch or runConversion can make a temporary file, so that a signal arriving
    // during their work finds the cleanup already in place.
    installInterruptCleanup();

    // An omitted --format keeps Text. An unknown name such as csv makes infoFormatFor return
    // false, and the run ends with 2 before the module is loaded.
    InfoFormat infoFormat = InfoFormat::Text;
    if (!line.format.empty() && !infoFormatFor(line.format, infoFormat)) {
        reportUsageError("--format takes text or tsv, not " + line.format);
        return kExitUsage;
    }

    // Declared in this scope because the commands and both conversions use it by reference; it has
    // to outlive every call made below.
    FilterModule module;
    Failure failure;
    // A module that cannot be loaded fails the whole run once, with 1, instead of once for each
    // file.
    if (!module.load(line.modulePath, failure)) {
        reportFailure(failure);
        return 1;
    }
    // Info and show treat every operand as an input and return their own status, so the code after
    // them deals with decode and encode alone.
    if (line.command == "info")
        return runInfo(module, line.operands, infoFormat, line.lenient);
    if (line.command == "show")
        return runShow(module, line.operands, line.ascii, line.lenient);
    // Takes the input, the output and a place for the failure. The settings of the command are
    // captured inside it, which lets runBatch and runConversion serve both directions.
    Conversion convert;
    // The extension for encode, which decode replaces; only runBatch uses it, to name the outputs,
    // as in DIR/STEM.xbm.
    std::string extension = "xbm";
    if (line.command == "decode") {
        // Captures this function's locals by reference, so the conversion may be called only while
        // runTool is running.
        convert = [&](const std::string &in, const std::string &out, Failure &failed) {
            return decodeFile(module, in, out, target, line.lenient, failed);
        };
        extension = decodeExtension(target);
    } else {
        // Reached by any command other than decode, info and show, so it depends on checkCommand
        // letting nothing but encode through. A new command needs its own branch before this one.
        ToneRule tone;
        tone.dither = line.dither;
        thresholdPercent(line.threshold, tone.percent); // checked with the command
        // The tone rule is captured by value because it is local to this block, while the
        // conversion is called after the block has ended; a reference to it would dangle. The
        // module and the line live on in the function.
        convert = [&module, &line, tone](const std::string &in, const std::string &out, Failure &failed) {
            return encodeFile(module, in, out, line.invert, tone, line.imageName, line.hotSpot, failed);
        };
    }
    if (line.batch)
        return runBatch(line.operands, line.outputFolder, extension, convert);
    // Outside a batch the first operand is IN and the second is OUT.
    return runConversion(line.operands[0], line.operands[1], convert);
}

} // namespace

int toolMain(int argc, char **argv)
{
    // Each file's work fails on its own when memory runs out; this is for
    // what lies outside any file's, which fails the run alike. The line is
    // made of no allocation.
    try {
        // A normal status is returned from here. The two handlers are empty on purpose: both fall
        // through to the shared message below. The length_error one covers a string or vector
        // asked to grow past its maximum size.
        return runTool(argc, argv);
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
    }
    std::fputs("xbmtool: not enough memory (FLT_ERR_ROW_MEMORY, -1)\n", stderr);
    return 1;
}
