// SPDX-License-Identifier: MIT
#include "xbmhost/hotspot/hot_spot_reader.h"

#include <cstring>
#include <memory>

#include "xbmhost/refusals/xbm_text.h"
#include "xbmhost/system/files.h"

namespace {

// libX11 reads lines with fgets into 255 bytes, and gives up on a file
// with a line of 254 or more; here such a line only defines nothing.
constexpr size_t kLineLimit = 253;

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A decimal number as scanf's %d takes one: blanks, a sign, digits, the
// value as strtol's long (64 bits, saturating) cast to int. false without
// a digit.
bool scanDecimal(const char *p, int32_t &value)
{
    while (isSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return false;
    constexpr uint64_t kLongMagnitude = uint64_t{1} << 63;
    uint64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        magnitude = magnitude > (kLongMagnitude - digit) / 10 ? kLongMagnitude : magnitude * 10 + digit;
    }
    if (!negative && magnitude == kLongMagnitude)
        --magnitude;
    const uint64_t bits = negative ? ~magnitude + 1 : magnitude;
    value = static_cast<int32_t>(static_cast<uint32_t>(bits));
    return true;
}

// One line as XReadBitmapFileData's "#define %s %d" and its test of the
// name's end.
void readDefine(const char *line, HotSpot &spot)
{
    if (std::strncmp(line, "#define", 7) != 0)
        return;
    const char *p = line + 7;
    while (isSpace(*p))
        ++p;
    const char *name = p;
    while (*p != '\0' && !isSpace(*p))
        ++p;
    const size_t length = static_cast<size_t>(p - name);
    int32_t value = 0;
    if (length == 0 || !scanDecimal(p, value))
        return;
    const std::string macro(name, length);
    const size_t underscore = macro.rfind('_');
    if (underscore == std::string::npos || macro.compare(underscore + 1, std::string::npos, "hot") != 0 ||
        underscore < 1)
        return;
    // The two characters ahead of "hot": "x_" or "y_".
    const char axis = macro[underscore - 1];
    if (axis == 'x')
        spot.x = value;
    else if (axis == 'y')
        spot.y = value;
}

} // namespace

HotSpot readHotSpot(FILE *file, uint64_t arrayOffset)
{
    HotSpot spot;
    std::rewind(file);
    char line[kLineLimit + 1];
    size_t length = 0;
    bool tooLong = false;
    uint64_t offset = 0;
    for (int byte = std::getc(file); byte != EOF; byte = std::getc(file)) {
        if (offset++ >= arrayOffset)
            break;
        if (byte != '\n') {
            if (length < kLineLimit)
                line[length++] = static_cast<char>(byte);
            else
                tooLong = true;
            continue;
        }
        line[length] = '\0';
        if (!tooLong)
            readDefine(line, spot);
        length = 0;
        tooLong = false;
    }
    return spot;
}

HotSpot hotSpotOf(const std::string &path)
{
    // A stream the module has read has nothing more to give.
    FileLook look;
    if (!lookAtPath(path.c_str(), look) || !look.regular)
        return HotSpot{};
    const std::unique_ptr<FILE, int (*)(FILE *)> file(openStreamForReading(path.c_str()), std::fclose);
    if (file == nullptr)
        return HotSpot{};
    const XbmTextScan scan = scanXbmText(file.get(), false);
    if (scan.stop != TextStop::None)
        return HotSpot{};
    return readHotSpot(file.get(), scan.arrayOffset);
}
