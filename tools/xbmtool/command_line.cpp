/*
 * Turns the program's arguments into a CommandLine and then checks that they fit together.
 * parseCommandLine handles one argument at a time and refuses unknown options and missing values;
 * checkCommand looks at the finished line and refuses options or operand counts that do not suit
 * the command. Both return false with the reason in usageError. Help and version must be dealt
 * with between the two, since "--help" alone leaves the command empty, which checkCommand refuses.
 */
#include "command_line.h"

bool parseCommandLine(int argc, char **argv, CommandLine &line, std::string &usageError)
{
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // "-" alone is an operand: standard output for decode.
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (!isOption) {
            if (line.command.empty())
                line.command = argument;
            else
                line.operands.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "--version") {
            line.version = true;
        } else if (argument == "--invert") {
            line.invert = true;
        } else if (argument == "--ascii") {
            line.ascii = true;
        } else if (argument == "--format" || argument.rfind("--format=", 0) == 0) {
            // The separate form steps i past the value, so the loop does not see it again. In the
            // joined form "--format=" is 9 characters, so "--format=tsv" gives "tsv". An empty
            // value is refused in both forms, and a repeated option overwrites the earlier one.
            line.format = argument == "--format" ? (i + 1 < argc ? argv[++i] : "") : argument.substr(9);
            if (line.format.empty()) {
                usageError = "--format needs a name: text or tsv";
                return false;
            }
        } else if (argument == "--module" || argument.rfind("--module=", 0) == 0) {
            if (argument == "--module")
                line.modulePath = i + 1 < argc ? argv[++i] : "";
            else
                line.modulePath = argument.substr(9);
            if (line.modulePath.empty()) {
                usageError = "--module needs a path";
                return false;
            }
        } else {
            usageError = "unknown option " + argument;
            return false;
        }
    }
    return true;
}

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
    if (line.ascii && line.command != "show") {
        usageError = "--ascii applies to show only";
        return false;
    }
    // Only the pairing with the command is checked here; the format's name is not.
    if (!line.format.empty() && line.command != "info") {
        usageError = "--format applies to info only";
        return false;
    }
    if (takesFiles && line.operands.empty()) {
        usageError = line.command + " needs at least one FILE";
        return false;
    }
    if (!takesFiles && line.operands.size() != 2) {
        usageError = line.command + " needs IN and OUT";
        return false;
    }
    return true;
}
