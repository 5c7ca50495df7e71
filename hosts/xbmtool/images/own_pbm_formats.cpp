// SPDX-License-Identifier: MIT
// Where libnetpbm is not to be had (Windows), the tool's PBM, PGM and PPM
// are its own.
#include "images/own_pbm.h"

std::unique_ptr<ImageSource> openPbmSource(const std::string &name, FILE *file, Failure &failure)
{
    return openOwnPbmSource(name, file, failure);
}

std::unique_ptr<ImageSource> openPnmSource(const std::string &name, FILE *file, const ToneRule &tone,
                                           Failure &failure)
{
    return openOwnPnmSource(name, file, tone, failure);
}

std::unique_ptr<RowSink> makePbmSink(FILE *stream, const std::string &name)
{
    return makeOwnPbmSink(stream, name);
}
