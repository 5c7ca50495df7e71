// SPDX-License-Identifier: MIT
// Loading an XBM file's rows through fltLoad into a RowSink: each row as
// the module delivers it, turned by the palette it gave into 1-bit rows
// with a set bit black and the padding bits clear.
#ifndef XBMTOOL_ROW_LOADER_H
#define XBMTOOL_ROW_LOADER_H

#include <string>

#include "commands/filter_module.h"
#include "commands/xbm_facts.h"
#include "xbmhost/refusals/failure.h"
#include "images/row_sink.h"

// Begins sink with the size in facts (from describeXbm), hands it every
// row of the file at path, and finishes it. name is the file's name in
// failures (a spooled copy's path means nothing to the user). A failure of
// the module's own is explained from the file (xbmhost/refusals/diagnosis.h).
bool loadRowsInto(const FilterModule &module, const std::string &path, const std::string &name,
                  const XbmFacts &facts, RowSink &sink, Failure &failure);

#endif
