// SPDX-License-Identifier: MIT
// The commands. Each reports its own failures, one line apiece, and
// returns the exit status: 0 when every file succeeded, 1 otherwise.
#ifndef XBMTOOL_COMMANDS_H
#define XBMTOOL_COMMANDS_H

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/filter_module.h"
#include "common/xbm_status.h"
#include "xbmhost/picture/halftone.h"
#include "xbmhost/refusals/failure.h"

// Runs step(), which works on file; an allocation in it that fails fails
// the step, in failure, rather than the tool. What step made is destroyed
// on the way out, its temporary files with it (output/temp_output.h).
template <typename Step> bool guardMemory(const std::string &file, Failure &failure, Step &&step)
{
    try {
        return step();
    } catch (const std::bad_alloc &) {
    } catch (const std::length_error &) {
        // A container asked for more than it can hold.
    }
    failure = Failure{file, "not enough memory", FLT_ERR_ROW_MEMORY};
    return false;
}

// IN and OUT are paths, or "-" for standard input and output.

enum class DecodeTarget { Pbm, Png };

// The output format decode writes: --to's value ("pbm" or "png") when
// given, else OUT's extension (".pbm" or ".png", any case), and PBM for
// "-" and for no OUT (empty, under -o DIR); false when none of them says.
bool decodeTargetFor(const std::string &to, const std::string &out, DecodeTarget &target);
// The extension, without its dot, of decode's outputs under -o DIR.
const char *decodeExtension(DecodeTarget target);

// info's output: a sentence per file, or for scripts a line of
// tab-separated fields per file: name, width, height, element size (8 or
// 16), status name (FLT_SUCCESS or the failure's; the other fields empty),
// the hot spot's x and y (empty when there is none).
enum class InfoFormat { Text, Tsv };

// The format --format names ("text" or "tsv"); false for anything else.
bool infoFormatFor(const std::string &name, InfoFormat &format);

// decode or encode of one IN into one OUT: false, with the failure, when
// it fails, OUT then left as it was.
using Conversion = std::function<bool(const std::string &in, const std::string &out, Failure &failure)>;
// lenient: read as lenient/xbm_reading.h says.
bool decodeFile(const FilterModule &module, const std::string &in, const std::string &out,
                DecodeTarget target, bool lenient, Failure &failure);
// tone makes grey and colour pixels black or white; imageName is --name's
// value, or empty to name the image after OUT; hotSpot is --hot-spot's
// value, or empty for none.
bool encodeFile(const FilterModule &module, const std::string &in, const std::string &out, bool invert,
                const ToneRule &tone, const std::string &imageName, const std::string &hotSpot,
                Failure &failure);

// IN into OUT.
int runConversion(const std::string &in, const std::string &out, const Conversion &convert);
// -o DIR: each IN into DIR/STEM.EXT (file_extensions.h's fileStem; extension
// without its dot), in turn, the rules for OUT applying to each. DIR must be
// an existing folder, else nothing is done. An IN of the same STEM as an
// earlier one fails, whether or not that one succeeded, so that no output
// of the run overwrites another.
int runBatch(const std::vector<std::string> &inputs, const std::string &folder, const std::string &extension,
             const Conversion &convert);

int runInfo(const FilterModule &module, const std::vector<std::string> &files, InfoFormat format,
            bool lenient);
int runShow(const FilterModule &module, const std::vector<std::string> &files, bool ascii, bool lenient);

#endif
