// SPDX-License-Identifier: MIT
// The hot spot (xbmhost/hotspot/): arbitrary bytes as an XBM file. The
// hot-spot reader reads them, from a file and from a stream up to any
// offset. The lines encode --hot-spot adds, placed where hotSpotLines
// says, must leave a text the module reads unchanged to the module: the
// same size and the same pixels; and where the text has no hot-spot line
// of its own and its name is one word, the reader then finds the one added.
#include <string>

#include "common/xbm_status.h"
#include "fuzz_checks.h"
#include "host_inputs.h"
#include "xbmhost/hotspot/hot_spot_reader.h"
#include "xbmhost/hotspot/hot_spot_text.h"

namespace {

using fuzzchecks::require;
using fuzzchecks::statusText;

constexpr size_t kMaxInput = 1 << 16;

// The name in "#define NAME_x_hot X\n...", as libX11's "%s" reads it back:
// one word. The module writes the name its host gives, a C identifier
// from the image-name rule; a height line of other text, with blanks in
// what precedes "_height", yields lines that define nothing.
bool oneWordName(const std::string &lines)
{
    const size_t begin = sizeof "#define " - 1;
    const size_t end = lines.find("_x_hot ");
    for (size_t i = begin; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(lines[i]);
        if (c <= ' ' || c >= 0x7F)
            return false;
    }
    return end != std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    std::string bytes(reinterpret_cast<const char *>(data), size);
    const uint8_t last = size > 0 ? data[size - 1] : 0;
    const uint8_t before = size > 1 ? data[size - 2] : 0;
    {
        const hostinputs::Stream file = hostinputs::openStream(bytes);
        const HotSpot spot = readHotSpot(file.get(), size == 0 ? 0 : (last | before << 8) % (size + 1));
        (void)spot;
    }
    (void)hotSpotOf(hostinputs::writeScratchFile(bytes));

    // A spot inside a small image, and now and then one outside any.
    const int64_t x = last % 2 == 0 ? last / 2 : -static_cast<int64_t>(last);
    const int64_t y = before % 16;
    HotSpotLines lines;
    Failure failure;
    if (!hotSpotLines("out.xbm", data, size, x, y, lines, failure)) {
        require(failure.status == FLT_ERR_WRITE && !failure.words.empty(), "a refusal of hot-spot lines says nothing");
        return 0;
    }
    require(lines.offset <= size && lines.offset <= kHotSpotHeaderLimit, "the hot-spot lines go past the header");
    const hostinputs::ModuleReading module = hostinputs::readWithModule(bytes);
    if (module.infoStatus != FLT_SUCCESS || !module.loaded || module.loadStatus != FLT_SUCCESS)
        return 0;
    std::string spotted = bytes;
    spotted.insert(lines.offset, lines.lines);
    const hostinputs::ModuleReading after = hostinputs::readWithModule(spotted);
    require(after.infoStatus == FLT_SUCCESS, "the hot-spot lines make fltInfo give " + statusText(after.infoStatus));
    require(after.width == module.width && after.height == module.height && after.elementBits == module.elementBits,
            "the hot-spot lines change the module's size or element size");
    require(after.loadStatus == FLT_SUCCESS && after.rows == module.rows, "the hot-spot lines change the pixels");
    // A later line of the text's own would override the ones added (and
    // one defining -1 is none): only a text without any is held to them.
    if (bytes.find("_hot") == std::string::npos && oneWordName(lines.lines)) {
        const HotSpot found = hotSpotOf(hostinputs::writeScratchFile(spotted));
        require(found.x == x && found.y == y, "the reader finds the hot spot " + std::to_string(found.x) + ", " +
                                                 std::to_string(found.y) + " where " + std::to_string(x) +
                                                 ", " + std::to_string(y) + " was added by\n" + lines.lines);
    }
    return 0;
}
