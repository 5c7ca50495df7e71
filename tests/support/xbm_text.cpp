// SPDX-License-Identifier: MIT
#include "xbm_text.h"

namespace xbmtext {

// Builds the XBM text that tests expect and reads names back out of such text. row joins the
// values of single bytes into a line, and header gives the lines that precede the rows. Each value
// is mirrored before it is complemented: 0x80 gives 0x01, and 0xfe with invert set.
std::string value(uint8_t rowByte, bool invert)
{
    unsigned mirrored = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if ((rowByte >> bit) & 1u)
            mirrored |= 1u << (7 - bit);
    }
    if (invert)
        mirrored ^= 0xFFu;
    const char *digits = "0123456789abcdef";
    std::string text = " 0x";
    text += digits[mirrored >> 4];
    text += digits[mirrored & 0xFu];
    text += " ,";
    return text;
}

std::string row(const std::vector<uint8_t> &bytes, size_t count, bool invert, bool last)
{
    std::string text = "\n";
    // at() throws when count exceeds the bytes given, so a wrong count in a test does not pass
    // unnoticed.
    for (size_t i = 0; i < count; ++i)
        text += value(bytes.at(i), invert);
    if (last) {
        text.pop_back();
        text += "}; \n";
    }
    return text;
}

std::string header(const std::string &name, int32_t width, int32_t height)
{
    // No line feed follows the brace, because each row begins with its own.
    return "#define " + name + "_width " + std::to_string(width) + " \n#define " + name + "_height " +
           std::to_string(height) + " \nstatic unsigned char " + name + "_bits[] = { ";
}

std::vector<std::string> headerNames(const std::string &text)
{
    struct Shape {
        std::string before, after;
    };
    const Shape shapes[3] = {
        {"#define ", "_width "}, {"#define ", "_height "}, {"static unsigned char ", "_bits[] = { "}};
    std::vector<std::string> names;
    size_t lineStart = 0;
    for (const Shape &shape : shapes) {
        const size_t lineEnd = text.find('\n', lineStart);
        const std::string line =
            text.substr(lineStart, lineEnd == std::string::npos ? std::string::npos : lineEnd - lineStart);
        std::string name;
        // The last match counts, so a name that contains the marker stays whole: "#define a_width
        // b_width 8" gives "a_width b".
        const size_t after = line.rfind(shape.after);
        if (line.compare(0, shape.before.size(), shape.before) == 0 && after != std::string::npos &&
            after >= shape.before.size())
            name = line.substr(shape.before.size(), after - shape.before.size());
        names.push_back(name);
        // Once the text runs out, lineStart stays at its end and the remaining lines are empty, so
        // the result has three entries even for an empty text.
        lineStart = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
    }
    return names;
}

} // namespace xbmtext
