// SPDX-License-Identifier: MIT
// decode: fltInfo for the size, then fltLoad, each row going straight from
// the module's callback to the output.
#include <cstdio>

#include "commands/commands.h"
#include "xbmhost/naming/file_extensions.h"
#include "commands/row_loader.h"
#include "commands/xbm_facts.h"
#include "images/row_sink.h"
#include "lenient/xbm_reading.h"
#include "output/input_spool.h"
#include "output/output_target.h"

namespace {

std::unique_ptr<RowSink> makeSink(DecodeTarget target, FILE *stream, const std::string &name)
{
    return target == DecodeTarget::Png ? makePngSink(stream, name) : makePbmSink(stream, name);
}

} // namespace

bool decodeFile(const FilterModule &module, const std::string &in, const std::string &out,
                DecodeTarget target, bool lenient, Failure &failure)
{
    // OUT first, as a redirection would be: nothing is read from a pipe for
    // an output that cannot be written.
    OutputTarget output;
    if (!output.open(out, failure))
        return false;
    FILE *stream = output.startStream(failure);
    if (stream == nullptr)
        return false;
    XbmInput input;
    if (!input.open(in, failure))
        return false;
    XbmFacts facts;
    XbmReading reading;
    if (!reading.describe(module, input.path(), input.look(), input.name(), lenient, true, facts, failure))
        return false;
    auto sink = makeSink(target, stream, output.name());
    return loadRowsInto(module, reading.path(), input.name(), facts, *sink, failure) &&
           output.commit(failure);
}

bool decodeTargetFor(const std::string &to, const std::string &out, DecodeTarget &target)
{
    if (to == "png" || (to.empty() && hasExtension(out, ".png")))
        target = DecodeTarget::Png;
    else if (to == "pbm" || (to.empty() && (out.empty() || out == "-" || hasExtension(out, ".pbm"))))
        target = DecodeTarget::Pbm;
    else
        return false;
    return true;
}

const char *decodeExtension(DecodeTarget target)
{
    return target == DecodeTarget::Png ? "png" : "pbm";
}
