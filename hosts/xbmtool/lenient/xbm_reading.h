// SPDX-License-Identifier: MIT
// An XBM file as the module is to read it: the file itself, or with
// --lenient, where the tool's own reading (xbmhost/refusals/xbm_text.h) lets pass
// what the module's rules refuse, a mended copy (lenient/mended_text.h),
// made under $TMPDIR as a stream's copy is, so that the module still does
// all the decoding. Each thing let pass is told first on standard error,
// one line apiece: "xbmtool: FILE: line 3: ...; read anyway". A file in
// which the lenient reading finds nothing to let pass is handed over as it
// is, so that what the module reads gives the same bytes either way. The
// tool's reading is one more pass over the file (its data too for decode
// and show), taken with --lenient only.
#ifndef XBMTOOL_XBM_READING_H
#define XBMTOOL_XBM_READING_H

#include <string>

#include "commands/filter_module.h"
#include "commands/xbm_facts.h"
#include "xbmhost/refusals/failure.h"
#include "output/input_spool.h"

class XbmReading {
  public:
    // describeXbm of the file at path (look: its stat; name: its name in
    // failures and notes), or of its mended copy. rows: the rows will be
    // loaded, so that the lenient reading reads them too.
    bool describe(const FilterModule &module, const std::string &path, const InputLook &look,
                  const std::string &name, bool lenient, bool rows, XbmFacts &facts, Failure &failure);
    // What the module is to read: the file, or the copy.
    const std::string &path() const
    {
        return path_;
    }

  private:
    XbmInput copy_;
    std::string path_;
};

#endif
