// SPDX-License-Identifier: MIT
#include "xbmhost/refusals/diagnosis.h"

#include <cstdio>
#include <initializer_list>
#include <memory>

#include "common/xbm_status.h"
#include "xbmhost/refusals/image_signatures.h"
#include "xbmhost/refusals/xbm_text.h"
#include "xbmhost/system/files.h"

namespace {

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
    // Four characters and the NUL need 5 bytes, so the text is not cut.
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
    return text;
}

// The cases run from the furthest point reached back to the earliest. A file that ends before its
// brace is therefore reported for the brace, even if it also lacks a width.
std::string endOfFileWords(const XbmTextScan &scan)
{
    // An end of file at offset 0 means that the first read got nothing. The scan sets no endPlace
    // then, so this case must come before those that print it.
    if (scan.stopOffset == 0)
        return "the file is empty";
    if (scan.inData) {
        return "the file ends at " + lineOf(scan.endPlace) + " after " + number(scan.valuesRead) +
               " of the " + number(scan.valuesNeeded) + " values for its " +
               std::to_string(scan.width.value) + " x " + std::to_string(scan.height.value) + " pixels";
    }
    if (scan.arrayDeclared) {
        return "the file ends at " + lineOf(scan.endPlace) +
               " before the '{' that opens the data array declared at " + lineOf(scan.arrayPlace);
    }
    if (!scan.width.seen) {
        const uint64_t lines = scan.endPlace.line;
        return "text with no '#define NAME_width' line in its " + number(lines) +
               (lines == 1 ? " line" : " lines") + "; not an XBM image";
    }
    if (!scan.height.seen)
        return "the file ends at " + lineOf(scan.endPlace) + " with no '#define NAME_height' line";
    // The name is known here: a width is only recorded from a #define with an underscore in its
    // macro, and the first such line also names the image.
    return "the file ends at " + lineOf(scan.endPlace) + " before any line declares the array " + scan.name +
           "_bits, named after the first #define, on " + lineOf(scan.namePlace);
}

// The module reads 255 bytes at a time and needs a line end after text, or
// a comma, among them. Line ends ahead of any text count as blanks there.
std::string longRunWords(const XbmTextScan &scan)
{
    // stopPlace is where the failed read began, not where the text became too long.
    const TextPlace &start = scan.stopPlace;
    if (!scan.runHasLineEnds) {
        // A read can begin in mid-line, since the module goes on right after a comma or the
        // opening brace. Only a run from column 1 may be called a long line.
        const std::string where =
            start.column == 1 ? lineOf(start) + ": a line of 255 or more characters"
                              : lineOf(start) + ", column " + number(start.column) + ": 255 characters";
        return where + " with no comma; XBM text needs a comma or a line end within every 255 characters";
    }
    // The scan leaves -1 here when all 255 bytes were blank, so there is no text whose line could
    // be named.
    if (scan.runTextOffset < 0) {
        return linesFrom(start, scan.runEndPlace) +
               ": 255 blank characters in a row, which the module reads as one over-long line";
    }
    return linesFrom(start, scan.runTextPlace) +
           ": blank lines and the text after them make 255 characters with no comma, which the module reads "
           "as one over-long line";
}

// What is wrong with a size when it is defined.
std::string sizeProblem(const SizeDefine &size, const char *what)
{
    // A size that was never defined is left to zeroSizeWords, which names the missing line.
    if (!size.seen)
        return "";
    // This must come before the test for 0, because text that is not a number is also stored with
    // the value 0. "#define a_width abc" is thus reported as not a number.
    if (!size.isNumber)
        return lineOf(size.place) + ": the " + what + " '" + size.valueText + "' is not a number";
    if (size.value == 0)
        return lineOf(size.place) + ": the " + what + " is 0";
    return "";
}

std::string zeroSizeWords(const XbmTextScan &scan)
{
    const std::string beforeArray = " line before the data array at " + lineOf(scan.arrayPlace);
    std::string words;
    if (!scan.width.seen && !scan.height.seen)
        words = "no '#define NAME_width' or '#define NAME_height'" + beforeArray;
    else if (!scan.width.seen)
        words = "no '#define NAME_width'" + beforeArray;
    else if (!scan.height.seen)
        words = "no '#define NAME_height'" + beforeArray;
    for (const std::string &problem :
         {sizeProblem(scan.width, "width"), sizeProblem(scan.height, "height")}) {
        // The separator is added only when something already stands in words, so a lone problem
        // does not begin with "; ".
        if (!problem.empty())
            words += (words.empty() ? "" : "; ") + problem;
    }
    return words;
}

std::string stopWords(const XbmTextScan &scan)
{
    switch (scan.stop) {
    case TextStop::EndOfFile:
        return endOfFileWords(scan);
    case TextStop::BadByte:
        return lineOf(scan.stopPlace) + ", column " + number(scan.stopPlace.column) + ": byte " +
               hexByte(scan.badByte) + " is not printable ASCII; XBM text is ASCII";
    case TextStop::LongRun:
        return longRunWords(scan);
    case TextStop::ArrayType:
        return lineOf(scan.arrayPlace) + ": the data array " + scan.name +
               "_bits is declared neither char nor short";
    case TextStop::ZeroSize:
        return zeroSizeWords(scan);
    // These stops give no words of their own. The empty string makes explain fall back to the
    // status table's message.
    case TextStop::None:
    case TextStop::ReadError:
    case TextStop::TooFar:
        break;
    }
    return "";
}

// format must not be None, whose name is a null pointer that cannot be appended to a string.
std::string foreignWords(ForeignFormat format)
{
    const std::string named = std::string(format == ForeignFormat::Xpm ? "this is an " : "this is a ") +
                              foreignFormatName(format) + " image; ";
    if (encodeReads(format))
        return named + "'xbmtool encode' makes XBM from it";
    return named + "'xbmtool encode' makes XBM from a PNG or PBM copy of it";
}

// The module's reading of the file, and with hint the lenient one too, in
// one pass. The lenient reading reads the rows as well for fltInfo's
// refusal, since the hint promises the image.
XbmTextReadings readingsOf(FILE *file, bool load, LenientHint hint)
{
    if (hint == LenientHint::Offer)
        return scanXbmTextBothWays(file, true);
    // Without the hint the lenient reading keeps its default values. explain tests the hint before
    // it relies on them.
    XbmTextReadings readings;
    readings.plain = scanXbmText(file, load);
    return readings;
}

// Reads the file again and gives a specific cause only if that reading ends with the status the
// module reported. load selects the rules: false stands for fltInfo, which judges the header and
// may meet foreign formats, true for fltLoad, which needs the rows as well.
Failure explain(const std::string &path, int32_t status, bool load, LenientHint hint)
{
    // Other statuses are not explained by the content, so the file is not even opened for them.
    if (status != FLT_ERR_BAD_CONTENT && status != FLT_ERR_NOT_THIS_FORMAT)
        return statusFailure(path, status);
    // The deleter closes the stream on each return below; it is not called for a null pointer, so
    // a failed open needs no special care.
    const std::unique_ptr<FILE, int (*)(FILE *)> file(openStreamForReading(path.c_str()), std::fclose);
    if (file == nullptr)
        return statusFailure(path, status);
    // fltInfo refuses DXF text before it reads a line, leniently or not.
    if (!load && opensLikeDxf(file.get())) {
        // DXF text explains only this one status. For the other the table's words stand, and in
        // both cases the XBM scan is skipped.
        return status == FLT_ERR_NOT_THIS_FORMAT
                   ? Failure{path, "this is a DXF drawing, not an XBM image", status}
                   : statusFailure(path, status);
    }
    const XbmTextReadings readings = readingsOf(file.get(), load, hint);
    const XbmTextScan &plain = readings.plain;
    // A header read through is fltInfo's success, whatever its rows.
    const int32_t readStatus = load || !plain.inData ? plain.status : FLT_SUCCESS;
    std::string words;
    // On a mismatch words stays empty. If fltInfo failed but the header reads through here,
    // readStatus is FLT_SUCCESS and no cause is claimed.
    if (readStatus == status) {
        const ForeignFormat format = load ? ForeignFormat::None : foreignFormatOf(file.get());
        words = format != ForeignFormat::None ? foreignWords(format) : stopWords(plain);
    }
    Failure failure = words.empty() ? statusFailure(path, status) : Failure{path, words, status};
    // --lenient reads it when its reading lets something pass and then
    // reads through, the data too.
    const XbmTextScan &lenient = readings.lenient;
    // Both conditions are needed: a reading without a stop but with nothing let pass is no
    // different from the plain one. The hint is added to whichever words were chosen, the table's
    // included.
    if (hint == LenientHint::Offer && lenient.stop == TextStop::None && lenient.lenient.any())
        failure.words += "; --lenient reads it as netpbm's xbmtopbm does";
    return failure;
}

} // namespace

Failure explainInfoFailure(const std::string &path, int32_t status, LenientHint hint)
{
    return explain(path, status, false, hint);
}

// Passing true skips the DXF and signature checks, as fltInfo has already accepted the file.
Failure explainLoadFailure(const std::string &path, int32_t status, LenientHint hint)
{
    return explain(path, status, true, hint);
}
