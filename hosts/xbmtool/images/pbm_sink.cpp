// SPDX-License-Identifier: MIT
// libnetpbm's raw PBM is what the tool's own writer gives byte for byte:
// one writer serves every system (images/own_pbm_sink.cpp).
#include "images/own_pbm.h"

std::unique_ptr<RowSink> makePbmSink(FILE *stream, const std::string &name)
{
    return makeOwnPbmSink(stream, name);
}
