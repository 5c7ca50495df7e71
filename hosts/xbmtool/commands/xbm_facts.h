// SPDX-License-Identifier: MIT
// What fltInfo says about an XBM file the tool reads, once checked as
// every host checks it (xbmhost/module/xbm_facts.h).
#ifndef XBMTOOL_XBM_FACTS_H
#define XBMTOOL_XBM_FACTS_H

#include <cstdint>
#include <string>

#include "commands/filter_module.h"
#include "xbmhost/module/xbm_facts.h"
#include "xbmhost/refusals/failure.h"
#include "output/input_spool.h"

// Opens path through the host kernel, asks fltInfo about it, and refuses a
// zero or negative size and more pixels than the file's bytes can hold. A
// folder, and a file longer than the module's file positions reach, are
// refused before the module is asked.
bool describeXbm(const FilterModule &module, const std::string &path, XbmFacts &facts, Failure &failure);
// The same for a file that has been looked at already.
bool describeXbm(const FilterModule &module, const std::string &path, const InputLook &look, XbmFacts &facts,
                 Failure &failure);

#endif
