// SPDX-License-Identifier: MIT
// The lenient mending (xbmhost/lenient/): arbitrary bytes as an XBM file,
// read leniently and mended as --lenient mends it. Where the lenient
// reading lets something pass and reads through to the last row, the
// module must read the mended text, with the size the lenient reading
// found: that is what --lenient and the hint offering it promise. The text
// mended in pieces, as a copy passes it on, is the text mended whole.
#include <string>

#include "common/xbm_status.h"
#include "fuzz_checks.h"
#include "host_inputs.h"
#include "xbmhost/lenient/mended_text.h"
#include "xbmhost/refusals/xbm_text.h"

namespace {

using fuzzchecks::require;
using fuzzchecks::statusText;

constexpr size_t kMaxInput = 1 << 16;

std::string mendWhole(const XbmTextScan &scan, const std::string &bytes)
{
    MendedText mended(scan);
    std::string out;
    mended.pass(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), out);
    return out;
}

// Pieces of lengths taken in turn from the input's first bytes.
std::string mendInPieces(const XbmTextScan &scan, const std::string &bytes)
{
    MendedText mended(scan);
    std::string out;
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t done = 0;
    for (size_t i = 0; done < bytes.size(); ++i) {
        const size_t piece = std::min<size_t>(1 + at[i % bytes.size()] % 64, bytes.size() - done);
        mended.pass(at + done, piece, out);
        done += piece;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    std::string bytes(reinterpret_cast<const char *>(data), size);
    XbmTextScan scan;
    {
        const hostinputs::Stream file = hostinputs::openStream(bytes);
        scan = scanXbmText(file.get(), true, true);
    }
    fuzzchecks::requireKnownStatus(scan.status, "the lenient scan");
    const std::string mended = mendWhole(scan, bytes);
    require(mendInPieces(scan, bytes) == mended, "the text mended in pieces differs from the text mended whole");
    // The tool hands the module the file itself unless something was let
    // pass and the reading went through.
    if (!scan.lenient.any() || scan.stop != TextStop::None)
        return 0;
    const hostinputs::ModuleReading module = hostinputs::readWithModule(mended);
    require(module.infoStatus == FLT_SUCCESS,
            "the lenient reading read through, fltInfo on the mended text gives " + statusText(module.infoStatus));
    require(module.width == scan.width.value && module.height == scan.height.value,
            "fltInfo's size of the mended text differs from the lenient reading's");
    require(module.elementBits == scan.elementBits,
            "the module's element size of the mended text differs from the lenient reading's");
    require(!module.loaded || module.loadStatus == FLT_SUCCESS,
            "the lenient reading read through, fltLoad on the mended text gives " + statusText(module.loadStatus));
    return 0;
}
