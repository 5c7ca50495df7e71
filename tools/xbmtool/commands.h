// The three commands. Each reports its own failures, one line apiece, and
// returns the exit status: 0 when every file succeeded, 1 otherwise.
#ifndef XBMTOOL_COMMANDS_H
#define XBMTOOL_COMMANDS_H

#include <string>
#include <vector>

#include "filter_module.h"

enum class DecodeTarget { Pbm, Png, StandardOutput };

// The output format decode writes for OUT: ".pbm", ".png" (any case) or
// "-"; false for anything else.
bool decodeTargetFor(const std::string &out, DecodeTarget &target);

int runInfo(const FilterModule &module, const std::vector<std::string> &files);
int runDecode(const FilterModule &module, const std::string &in, const std::string &out, DecodeTarget target);
int runEncode(const FilterModule &module, const std::string &in, const std::string &out, bool invert);

#endif
