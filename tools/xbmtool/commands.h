// The three commands. Each reports its own failures, one line apiece, and
// returns the exit status: 0 when every file succeeded, 1 otherwise.
#ifndef XBMTOOL_COMMANDS_H
#define XBMTOOL_COMMANDS_H

#include <string>
#include <vector>

#include "filter_module.h"

// IN and OUT are paths, or "-" for standard input and output.

enum class DecodeTarget { Pbm, Png };

// The output format decode writes: --to's value ("pbm" or "png") when
// given, else OUT's extension (".pbm" or ".png", any case), and PBM for
// "-"; false when none of them says.
bool decodeTargetFor(const std::string &to, const std::string &out, DecodeTarget &target);

int runInfo(const FilterModule &module, const std::vector<std::string> &files);
int runDecode(const FilterModule &module, const std::string &in, const std::string &out, DecodeTarget target);
// imageName is --name's value, or empty to name the image after OUT.
int runEncode(const FilterModule &module, const std::string &in, const std::string &out, bool invert,
              const std::string &imageName);

#endif
