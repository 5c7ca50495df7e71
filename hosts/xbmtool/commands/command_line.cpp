// SPDX-License-Identifier: MIT
#include "commands/command_line.h"

namespace {

// An option with a value, as "--option VALUE" or "--option=VALUE". Returns
// whether argument is that option; value is empty when none was given.
bool takeValue(const std::string &argument, const std::string &option, int &i, int argc, char **argv,
               std::string &value)
{
    // The separate form moves the caller's i onto the value, so the loop does not read it again as
    // an operand. The next argument is taken whatever it looks like: "--name --invert" gives the
    // name "--invert". At the end of argv the value is empty, which the caller reports.
    if (argument == option) {
        value = i + 1 < argc ? argv[++i] : "";
        return true;
    }
    // rfind from position 0 can match only at the start, which makes this a prefix test. The "="
    // belongs to the prefix, so "--to" does not claim "--tone=x".
    if (argument.rfind(option + "=", 0) != 0)
        return false;
    // For "--threshold=40" the option has 11 characters, so the value starts at index 12 and is
    // "40". "--threshold=" gives an empty value.
    value = argument.substr(option.size() + 1);
    return true;
}

// With -o every operand is an IN, and each output is named after its IN.
bool checkBatchInputs(const CommandLine &line, std::string &usageError)
{
    if (line.operands.empty()) {
        usageError = line.command + " -o DIR needs at least one IN";
        return false;
    }
    for (const std::string &in : line.operands) {
        if (in == "-") {
            usageError = "-o names each output after its IN, and '-' (standard input) has no name: "
                         "convert it on its own, as 'xbmtool " +
                         line.command + " - OUT'";
            return false;
        }
    }
    return true;
}

} // namespace

// Sorts arguments by form only; whether options suit the command is left to checkCommand. It stops
// at the first error with line partly filled, and a value option given twice keeps its last value.
bool parseCommandLine(int argc, char **argv, CommandLine &line, std::string &usageError)
{
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // "-" alone is an operand: standard input or output.
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            // The first argument that is not an option becomes the command, wherever it stands;
            // later ones are operands in their order.
            if (line.command.empty())
                line.command = argument;
            else
                line.operands.push_back(argument);
        } else if (argument == "--") {
            // Everything after this is an operand, even a second "--". "decode -- -a.xbm b.pbm"
            // therefore reads a file whose name starts with a dash.
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "--version") {
            line.version = true;
        } else if (argument == "--invert") {
            line.invert = true;
        } else if (argument == "--dither") {
            line.dither = true;
        } else if (argument == "--ascii") {
            line.ascii = true;
        } else if (argument == "--lenient") {
            line.lenient = true;
        } else if (argument == "-o") {
            // The bounds test must come first, as the second test reads argv[i + 1]. Only the
            // separate form exists here: "-o=DIR" falls through to the unknown option error.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                usageError = "-o needs a folder";
                return false;
            }
            line.outputFolder = argv[++i];
            line.batch = true;
        } else if (takeValue(argument, "--format", i, argc, argv, line.format)) {
            // An empty value is refused here, as for the other value options below, because an
            // empty field in line means that the option was not given.
            if (line.format.empty()) {
                usageError = "--format needs a name: text or tsv";
                return false;
            }
        } else if (takeValue(argument, "--module", i, argc, argv, line.modulePath)) {
            if (line.modulePath.empty()) {
                usageError = "--module needs a path";
                return false;
            }
        } else if (takeValue(argument, "--to", i, argc, argv, line.to)) {
            if (line.to.empty()) {
                usageError = "--to needs a format: pbm or png";
                return false;
            }
        } else if (takeValue(argument, "--threshold", i, argc, argv, line.threshold)) {
            if (line.threshold.empty()) {
                usageError = "--threshold needs a percent, 0 to 100";
                return false;
            }
        } else if (takeValue(argument, "--hot-spot", i, argc, argv, line.hotSpot)) {
            if (line.hotSpot.empty()) {
                usageError = "--hot-spot needs X,Y";
                return false;
            }
        } else if (takeValue(argument, "--name", i, argc, argv, line.imageName)) {
            if (line.imageName.empty()) {
                usageError = "--name needs a name";
                return false;
            }
        } else {
            usageError = "unknown option " + argument;
            return false;
        }
    }
    return true;
}

// Splits at the first comma, so in "3,5,7" the second part is "5,7" and its comma fails the digit
// test. Signs and spaces fail likewise. x may already be set when y is refused, so use neither
// after false.
bool parseHotSpot(const std::string &text, int32_t &x, int32_t &y)
{
    const size_t comma = text.find(',');
    const auto number = [](const std::string &digits, int32_t &value) {
        // Nine digits reach at most 999999999, which fits int32_t, so the sum below cannot
        // overflow.
        if (digits.empty() || digits.size() > 9)
            return false;
        value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        return true;
    };
    return comma != std::string::npos && number(text.substr(0, comma), x) &&
           number(text.substr(comma + 1), y);
}

// Reports the first rule broken, so the order decides which message the user sees. help and
// version are not looked at: a line holding only --help is refused for having no command.
bool checkCommand(const CommandLine &line, std::string &usageError)
{
    if (line.command.empty()) {
        usageError = "no command given";
        return false;
    }
    const bool takesFiles = line.command == "info" || line.command == "show";
    if (!takesFiles && line.command != "decode" && line.command != "encode") {
        usageError = "unknown command " + line.command;
        return false;
    }
    if (line.invert && line.command != "encode") {
        usageError = "--invert applies to encode only";
        return false;
    }
    if (!line.to.empty() && line.command != "decode") {
        usageError = "--to applies to decode only";
        return false;
    }
    if (!line.to.empty() && line.to != "pbm" && line.to != "png") {
        usageError = "--to takes pbm or png, not " + line.to;
        return false;
    }
    if ((line.dither || !line.threshold.empty()) && line.command != "encode") {
        usageError = std::string(line.dither ? "--dither" : "--threshold") + " applies to encode only";
        return false;
    }
    // Only the check matters here and percent is dropped. An empty threshold passes as 50, so this
    // is harmless for commands that take none.
    int percent = 0;
    if (!thresholdPercent(line.threshold, percent)) {
        usageError = "--threshold takes a whole percent from 0 to 100, not " + line.threshold;
        return false;
    }
    if (line.dither && !line.threshold.empty()) {
        usageError = "--dither and --threshold exclude each other: dithering keeps each area's grey, "
                     "deciding every pixel at half of white with the error carried on";
        return false;
    }
    if (!line.imageName.empty() && line.command != "encode") {
        usageError = "--name applies to encode only";
        return false;
    }
    if (line.batch && takesFiles) {
        usageError = "-o applies to decode and encode only";
        return false;
    }
    if (line.batch && !line.imageName.empty()) {
        usageError = "--name names one image, and with -o each image is named after its own output "
                     "(DIR/STEM.xbm gives STEM_xbm)";
        return false;
    }
    // Counts bytes, not characters, so a name in UTF-8 may reach the limit with fewer than 255
    // letters.
    if (line.imageName.size() > kLongestImageName) {
        usageError = "--name takes at most " + std::to_string(kLongestImageName) + " bytes";
        return false;
    }
    // x and y serve only to test the text; encodeFile parses it again and checks the point against
    // the image's size, which is not known yet.
    int32_t x = 0;
    int32_t y = 0;
    if (!line.hotSpot.empty() && line.command != "encode") {
        usageError = "--hot-spot applies to encode only";
        return false;
    }
    if (!line.hotSpot.empty() && !parseHotSpot(line.hotSpot, x, y)) {
        usageError = "--hot-spot takes X,Y, two whole numbers from 0 such as 3,5, not " + line.hotSpot;
        return false;
    }
    if (line.lenient && line.command == "encode") {
        usageError = "--lenient applies to info, decode and show only";
        return false;
    }
    if (line.ascii && line.command != "show") {
        usageError = "--ascii applies to show only";
        return false;
    }
    if (!line.format.empty() && line.command != "info") {
        usageError = "--format applies to info only";
        return false;
    }
    if (takesFiles && line.operands.empty()) {
        usageError = line.command + " needs at least one FILE";
        return false;
    }
    // info and show with -o were refused above, so this is decode or encode, and one or more INs
    // replace the exact IN and OUT pair required below.
    if (line.batch)
        return checkBatchInputs(line, usageError);
    if (!takesFiles && line.operands.size() != 2) {
        usageError = line.command + " needs IN and OUT" +
                     (line.operands.size() > 2 ? "; several INs need -o DIR" : "");
        return false;
    }
    return true;
}

bool thresholdPercent(const std::string &threshold, int &percent)
{
    // Set before any parsing, so percent holds 50 both for an empty threshold and after a refusal.
    percent = 50;
    if (threshold.empty())
        return true;
    int value = 0;
    for (char c : threshold) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        // Testing after each digit keeps value at 100 or less before the next multiplication, so
        // text of any length cannot overflow it. "101" goes 1, 10, 101 and is refused; "007" gives
        // 7.
        if (value > 100)
            return false;
    }
    percent = value;
    return true;
}
