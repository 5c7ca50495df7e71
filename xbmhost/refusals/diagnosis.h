// SPDX-License-Identifier: MIT
// Why the module refused an XBM file, found by reading the file itself: the
// first byte outside printable ASCII, where the text ran out, a line too
// long to read, another image format, an empty file, or which of width,
// height and data array is missing, each with its line. A cause is given
// only when reading the file by the module's rules (xbm_text.h) ends with
// the very status the module reported; otherwise, as for a status that no
// file content explains, the status table's words stand. A refusal that
// --lenient lets pass (lenient/xbm_reading.h), reading the image through
// to its last row, ends with a hint naming it, for a host that has the
// option. The file is read once for both readings, in time proportional to
// its size.
#ifndef XBMHOST_DIAGNOSIS_H
#define XBMHOST_DIAGNOSIS_H

#include <cstdint>
#include <string>

#include "xbmhost/refusals/failure.h"

// Whether a refusal that --lenient lets pass says so.
enum class LenientHint { Offer, Omit };

// The failure to report when fltInfo on path returned status.
Failure explainInfoFailure(const std::string &path, int32_t status, LenientHint hint);

// The failure to report when fltLoad on path returned status, the module's
// own, after fltInfo succeeded and the load asked for the size it gave.
Failure explainLoadFailure(const std::string &path, int32_t status, LenientHint hint);

#endif
