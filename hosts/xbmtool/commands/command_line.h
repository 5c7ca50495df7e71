// SPDX-License-Identifier: MIT
// xbmtool's arguments: options may come anywhere before "--".
#ifndef XBMTOOL_COMMAND_LINE_H
#define XBMTOOL_COMMAND_LINE_H

#include <cstdint>
#include <string>
#include <vector>

struct CommandLine {
    std::string command;
    std::vector<std::string> operands;
    std::string modulePath;   // --module PATH; empty for the default search
    std::string format;       // info --format NAME; empty for the default
    std::string to;           // decode --to FORMAT; empty: from OUT's extension
    std::string imageName;    // encode --name NAME; empty: from OUT
    std::string outputFolder; // -o DIR: every operand is an IN
    std::string threshold;    // encode --threshold PERCENT; empty: 50
    std::string hotSpot;      // encode --hot-spot X,Y; empty: none
    bool batch = false;       // -o was given
    bool invert = false;
    bool dither = false;
    bool ascii = false;
    bool lenient = false; // info, decode, show --lenient
    bool help = false;
    bool version = false;
};

// The longest --name: a file name's limit.
constexpr size_t kLongestImageName = 255;

// Fills line from argv; on a usage error returns false with the reason.
bool parseCommandLine(int argc, char **argv, CommandLine &line, std::string &usageError);

// --hot-spot's value: two whole numbers, "X,Y"; false for anything else.
bool parseHotSpot(const std::string &text, int32_t &x, int32_t &y);

// Checks the command's name, operand count and options.
bool checkCommand(const CommandLine &line, std::string &usageError);

// encode's --threshold as a percent, 0 to 100, or 50 when not given; false
// for anything but a whole number in that range.
bool thresholdPercent(const std::string &threshold, int &percent);

#endif
