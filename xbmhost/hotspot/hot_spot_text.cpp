// SPDX-License-Identifier: MIT
#include "xbmhost/hotspot/hot_spot_text.h"

#include "common/xbm_status.h"

namespace {

// The image name in the module's height line, "#define NAME_height H \n",
// the line being [begin, end) of text.
bool nameInHeightLine(const unsigned char *text, size_t begin, size_t end, std::string &name)
{
    const std::string line(reinterpret_cast<const char *>(text) + begin, end - begin);
    const std::string define = "#define ";
    const std::string height = "_height";
    size_t last = line.size();
    // The size test comes first because last - 2 would wrap on a shorter line.
    if (last < 3 || line.compare(last - 2, 2, " \n") != 0)
        return false;
    last -= 2;
    // Scanning back from the end finds the number without parsing the name, so digits or
    // underscores inside the name do no harm.
    while (last > 0 && ((line[last - 1] >= '0' && line[last - 1] <= '9') || line[last - 1] == '-'))
        --last;
    if (last == 0 || line[last - 1] != ' ')
        return false;
    --last;
    // The length test keeps the prefix and suffix from overlapping and the subtractions from
    // wrapping; at exactly 15 characters the name is empty.
    if (last < define.size() + height.size() || line.compare(0, define.size(), define) != 0 ||
        line.compare(last - height.size(), height.size(), height) != 0)
        return false;
    // For "#define a_height 16 \n", last goes 21, 19, 17, 16, and substr(8, 16 - 7 - 8) gives "a".
    name = line.substr(define.size(), last - height.size() - define.size());
    return true;
}

} // namespace

bool hotSpotLines(const std::string &outName, const unsigned char *text, size_t length, int64_t x, int64_t y,
                  HotSpotLines &lines, Failure &failure)
{
    const size_t window = length < kHotSpotHeaderLimit ? length : kHotSpotHeaderLimit;
    // The ends of the first two lines: the width line, then the height line.
    size_t ends[2] = {};
    size_t found = 0;
    for (size_t i = 0; i < window && found < 2; ++i) {
        // Each end is one past its '\n', so ends[0] is also where the height line starts.
        if (text[i] == '\n')
            ends[found++] = i + 1;
    }
    std::string name;
    // found is tested first, since ends[1] is still 0 when a newline is missing.
    if (found < 2 || !nameInHeightLine(text, ends[0], ends[1], name)) {
        failure = Failure{outName, "the module's text does not open with its width and height lines",
                          FLT_ERR_WRITE};
        return false;
    }
    lines.offset = ends[1];
    lines.lines = "#define " + name + "_x_hot " + std::to_string(x) + "\n#define " + name + "_y_hot " +
                  std::to_string(y) + "\n";
    return true;
}

bool checkHotSpotInside(const std::string &file, int64_t x, int64_t y, int64_t width, int64_t height,
                        Failure &failure)
{
    // Strict upper bounds: a 16 x 16 image takes 0 to 15, and an empty one refuses every spot.
    if (x >= 0 && y >= 0 && x < width && y < height)
        return true;
    failure = Failure{file,
                      "the hot spot " + std::to_string(x) + "," + std::to_string(y) + " lies outside its " +
                          std::to_string(width) + " x " + std::to_string(height) + " pixels",
                      FLT_ERR_NOT_THIS_FORMAT};
    return false;
}
