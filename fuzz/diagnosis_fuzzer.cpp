// SPDX-License-Identifier: MIT
// The explanation of a refusal (xbmhost/refusals/): arbitrary bytes as an
// XBM file. The hosts' reading of the text must end where the module's
// does: the header's status that fltInfo gives (but for DXF, which fltInfo
// sniffs first), the size and element size where both read it, and the
// rows' status that fltLoad gives. Both readings taken in one pass are the
// two taken apart. Then the refusals the module gave are explained from a
// file holding the bytes: the failure keeps the module's status and says
// something, and offers --lenient only where the module reads the text
// mended.
#include <string>

#include "common/xbm_status.h"
#include "fuzz_checks.h"
#include "host_inputs.h"
#include "xbmhost/lenient/mended_text.h"
#include "xbmhost/refusals/diagnosis.h"
#include "xbmhost/refusals/image_signatures.h"
#include "xbmhost/refusals/xbm_text.h"

namespace {

using fuzzchecks::require;
using fuzzchecks::statusText;

constexpr size_t kMaxInput = 1 << 16;

XbmTextScan scan(std::string &bytes, bool rows, bool lenient)
{
    const hostinputs::Stream file = hostinputs::openStream(bytes);
    return scanXbmText(file.get(), rows, lenient);
}

void requireSameScan(const XbmTextScan &a, const XbmTextScan &b, const std::string &what)
{
    require(a.stop == b.stop && a.status == b.status && a.stopOffset == b.stopOffset,
            what + ": the readings stop differently (" + statusText(a.status) + ", " + statusText(b.status) +
                ")");
    require(a.width.value == b.width.value && a.height.value == b.height.value &&
                a.elementBits == b.elementBits && a.dataOffset == b.dataOffset && a.valuesRead == b.valuesRead,
            what + ": the readings differ in size, element size or values read");
    require(a.lenient.any() == b.lenient.any(), what + ": the lenient readings differ in what they let pass");
}

// A hint naming --lenient is a promise: the lenient reading lets something
// pass and reads through, and the module reads the text mended.
void requireHintKept(std::string &bytes, const char *what)
{
    const XbmTextScan lenient = scan(bytes, true, true);
    require(lenient.stop == TextStop::None && lenient.lenient.any(),
            std::string(what) + " offers --lenient, whose reading does not read through");
    MendedText mending(lenient);
    std::string mended;
    mending.pass(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), mended);
    const hostinputs::ModuleReading module = hostinputs::readWithModule(mended);
    require(module.infoStatus == FLT_SUCCESS && (!module.loaded || module.loadStatus == FLT_SUCCESS),
            std::string(what) + " offers --lenient, and the module refuses the mended text");
}

void requireExplained(const Failure &failure, std::string &bytes, const std::string &path, int32_t status,
                      LenientHint hint, const char *what)
{
    require(failure.status == status, std::string(what) + " changed the status to " + statusText(failure.status));
    require(failure.file == path, std::string(what) + " names another file");
    require(!failure.words.empty(), std::string(what) + " says nothing");
    const bool offered = failure.words.find("--lenient") != std::string::npos;
    require(hint == LenientHint::Offer || !offered, std::string(what) + " offers --lenient when told not to");
    if (offered)
        requireHintKept(bytes, what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    std::string bytes(reinterpret_cast<const char *>(data), size);
    const hostinputs::ModuleReading module = hostinputs::readWithModule(bytes);

    bool dxf = false;
    {
        const hostinputs::Stream file = hostinputs::openStream(bytes);
        dxf = opensLikeDxf(file.get());
    }
    const XbmTextScan header = scan(bytes, false, false);
    fuzzchecks::requireKnownStatus(header.status, "the header's scan");
    if (!dxf) {
        require(header.status == module.infoStatus, "the scan of the header gives " + statusText(header.status) +
                                                        ", fltInfo " + statusText(module.infoStatus));
    }
    if (header.status == FLT_SUCCESS && module.infoStatus == FLT_SUCCESS) {
        require(header.width.value == module.width && header.height.value == module.height,
                "the scan's size differs from fltInfo's");
        require(header.elementBits == module.elementBits, "the scan's element size differs from the module's");
    }

    const XbmTextScan rows = scan(bytes, true, false);
    if (module.loaded) {
        require(rows.status == module.loadStatus, "the scan of the rows gives " + statusText(rows.status) +
                                                      ", fltLoad " + statusText(module.loadStatus));
    }
    // Both ways in one pass, as the explanation reads them.
    {
        const hostinputs::Stream file = hostinputs::openStream(bytes);
        const XbmTextReadings both = scanXbmTextBothWays(file.get(), true);
        requireSameScan(both.plain, rows, "the plain reading");
        requireSameScan(both.lenient, scan(bytes, true, true), "the lenient reading");
    }

    if (module.infoStatus == FLT_SUCCESS && !module.loaded)
        return 0;
    const std::string &path = hostinputs::writeScratchFile(bytes);
    if (module.infoStatus != FLT_SUCCESS) {
        for (LenientHint hint : {LenientHint::Offer, LenientHint::Omit})
            requireExplained(explainInfoFailure(path, module.infoStatus, hint), bytes, path, module.infoStatus,
                             hint, "the explanation of fltInfo's refusal");
    } else if (module.loadStatus != FLT_SUCCESS) {
        for (LenientHint hint : {LenientHint::Offer, LenientHint::Omit})
            requireExplained(explainLoadFailure(path, module.loadStatus, hint), bytes, path, module.loadStatus,
                             hint, "the explanation of fltLoad's refusal");
    }
    return 0;
}
