// SPDX-License-Identifier: MIT
#include "xbmhost/refusals/diagnosis.h"

#include <cstdio>
#include <initializer_list>
#include <memory>

#include "common/xbm_status.h"
#include "xbmhost/refusals/image_signatures.h"
#include "xbmhost/refusals/text_place.h"
#include "xbmhost/refusals/xbm_text.h"
#include "xbmhost/system/files.h"

namespace {

constexpr uint64_t kReadBytes = 255;

std::string number(uint64_t value)
{
    return std::to_string(value);
}

std::string lineOf(const TextPlace &place)
{
    return "line " + number(place.line);
}

std::string linesFrom(const TextPlace &first, const TextPlace &last)
{
    if (first.line == last.line)
        return lineOf(first);
    return "lines " + number(first.line) + " to " + number(last.line);
}

std::string hexByte(uint8_t byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
    return text;
}

std::string endOfFileWords(FILE *file, const XbmTextScan &scan)
{
    if (scan.stopOffset == 0)
        return "the file is empty";
    const uint64_t lastByte = scan.stopOffset - 1;
    if (scan.inData) {
        const TextPlace end = placesOf(file, {lastByte})[0];
        return "the file ends at " + lineOf(end) + " after " + number(scan.valuesRead) + " of the " +
               number(scan.valuesNeeded) + " values for its " + std::to_string(scan.width.value) + " x " +
               std::to_string(scan.height.value) + " pixels";
    }
    if (scan.arrayDeclared) {
        const auto places = placesOf(file, {lastByte, scan.arrayOffset});
        return "the file ends at " + lineOf(places[0]) +
               " before the '{' that opens the data array declared at " + lineOf(places[1]);
    }
    if (!scan.width.seen) {
        const uint64_t lines = placesOf(file, {lastByte})[0].line;
        return "text with no '#define NAME_width' line in its " + number(lines) +
               (lines == 1 ? " line" : " lines") + "; not an XBM image";
    }
    if (!scan.height.seen)
        return "the file ends at " + lineOf(placesOf(file, {lastByte})[0]) +
               " with no '#define NAME_height' line";
    const auto places = placesOf(file, {lastByte, scan.nameOffset});
    return "the file ends at " + lineOf(places[0]) + " before any line declares the array " + scan.name +
           "_bits, named after the first #define, on " + lineOf(places[1]);
}

// The module reads 255 bytes at a time and needs a line end after text, or
// a comma, among them. Line ends ahead of any text count as blanks there.
std::string longRunWords(FILE *file, const XbmTextScan &scan)
{
    if (!scan.runHasLineEnds) {
        const TextPlace start = placesOf(file, {scan.stopOffset})[0];
        const std::string where =
            start.column == 1 ? lineOf(start) + ": a line of 255 or more characters"
                              : lineOf(start) + ", column " + number(start.column) + ": 255 characters";
        return where + " with no comma; XBM text needs a comma or a line end within every 255 characters";
    }
    if (scan.runTextOffset < 0) {
        const auto places = placesOf(file, {scan.stopOffset, scan.stopOffset + kReadBytes - 1});
        return linesFrom(places[0], places[1]) +
               ": 255 blank characters in a row, which the module reads as one over-long line";
    }
    const auto places = placesOf(file, {scan.stopOffset, static_cast<uint64_t>(scan.runTextOffset)});
    return linesFrom(places[0], places[1]) +
           ": blank lines and the text after them make 255 characters with no comma, which the module reads "
           "as one over-long line";
}

// What is wrong with a size when it is defined.
std::string sizeProblem(const SizeDefine &size, const char *what, const TextPlace &place)
{
    if (!size.seen)
        return "";
    if (!size.isNumber)
        return lineOf(place) + ": the " + what + " '" + size.valueText + "' is not a number";
    if (size.value == 0)
        return lineOf(place) + ": the " + what + " is 0";
    return "";
}

std::string zeroSizeWords(FILE *file, const XbmTextScan &scan)
{
    const auto places = placesOf(file, {scan.arrayOffset, scan.width.offset, scan.height.offset});
    const std::string beforeArray = " line before the data array at " + lineOf(places[0]);
    std::string words;
    if (!scan.width.seen && !scan.height.seen)
        words = "no '#define NAME_width' or '#define NAME_height'" + beforeArray;
    else if (!scan.width.seen)
        words = "no '#define NAME_width'" + beforeArray;
    else if (!scan.height.seen)
        words = "no '#define NAME_height'" + beforeArray;
    for (const std::string &problem :
         {sizeProblem(scan.width, "width", places[1]), sizeProblem(scan.height, "height", places[2])}) {
        if (!problem.empty())
            words += (words.empty() ? "" : "; ") + problem;
    }
    return words;
}

std::string stopWords(FILE *file, const XbmTextScan &scan)
{
    switch (scan.stop) {
    case TextStop::EndOfFile:
        return endOfFileWords(file, scan);
    case TextStop::BadByte: {
        const TextPlace place = placesOf(file, {scan.stopOffset})[0];
        return lineOf(place) + ", column " + number(place.column) + ": byte " + hexByte(scan.badByte) +
               " is not printable ASCII; XBM text is ASCII";
    }
    case TextStop::LongRun:
        return longRunWords(file, scan);
    case TextStop::ArrayType:
        return lineOf(placesOf(file, {scan.arrayOffset})[0]) + ": the data array " + scan.name +
               "_bits is declared neither char nor short";
    case TextStop::ZeroSize:
        return zeroSizeWords(file, scan);
    case TextStop::None:
    case TextStop::ReadError:
    case TextStop::TooFar:
        break;
    }
    return "";
}

std::string foreignWords(ForeignFormat format)
{
    const std::string named = std::string(format == ForeignFormat::Xpm ? "this is an " : "this is a ") +
                              foreignFormatName(format) + " image; ";
    if (encodeReads(format))
        return named + "'xbmtool encode' makes XBM from it";
    return named + "'xbmtool encode' makes XBM from a PNG or PBM copy of it";
}

std::string infoWords(FILE *file, int32_t status)
{
    if (opensLikeDxf(file))
        return status == FLT_ERR_NOT_THIS_FORMAT ? "this is a DXF drawing, not an XBM image" : "";
    const XbmTextScan scan = scanXbmText(file, false);
    if (scan.status != status)
        return "";
    const ForeignFormat format = foreignFormatOf(file);
    return format != ForeignFormat::None ? foreignWords(format) : stopWords(file, scan);
}

std::string loadWords(FILE *file, int32_t status)
{
    const XbmTextScan scan = scanXbmText(file, true);
    return scan.status == status ? stopWords(file, scan) : "";
}

// Whether --lenient would read what the module refused: its reading lets
// something pass and then reads through, its data too when the module
// failed there.
bool lenientReads(FILE *file, bool load)
{
    const XbmTextScan scan = scanXbmText(file, load, true);
    return scan.stop == TextStop::None && scan.lenient.any();
}

Failure explain(const std::string &path, int32_t status, bool load, LenientHint hint)
{
    if (status != FLT_ERR_BAD_CONTENT && status != FLT_ERR_NOT_THIS_FORMAT)
        return statusFailure(path, status);
    const std::unique_ptr<FILE, int (*)(FILE *)> file(openStreamForReading(path.c_str()), std::fclose);
    if (file == nullptr)
        return statusFailure(path, status);
    const std::string words = load ? loadWords(file.get(), status) : infoWords(file.get(), status);
    Failure failure = words.empty() ? statusFailure(path, status) : Failure{path, words, status};
    if (hint == LenientHint::Offer && lenientReads(file.get(), load))
        failure.words += "; --lenient reads it as netpbm's xbmtopbm does";
    return failure;
}

} // namespace

Failure explainInfoFailure(const std::string &path, int32_t status, LenientHint hint)
{
    return explain(path, status, false, hint);
}

Failure explainLoadFailure(const std::string &path, int32_t status, LenientHint hint)
{
    return explain(path, status, true, hint);
}
