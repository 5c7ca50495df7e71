// The commands. Each reports its own failures, one line apiece, and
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

// info's output: a sentence per file, or for scripts a line of
// tab-separated fields per file: name, width, height, element size (8 or
// 16), status name (FLT_SUCCESS or the failure's; the other fields empty).
enum class InfoFormat { Text, Tsv };

// The format --format names ("text" or "tsv"); false for anything else.
bool infoFormatFor(const std::string &name, InfoFormat &format);

int runInfo(const FilterModule &module, const std::vector<std::string> &files, InfoFormat format);
int runDecode(const FilterModule &module, const std::string &in, const std::string &out, DecodeTarget target);
int runEncode(const FilterModule &module, const std::string &in, const std::string &out, bool invert);
int runShow(const FilterModule &module, const std::vector<std::string> &files, bool ascii);

#endif
