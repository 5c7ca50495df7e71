// SPDX-License-Identifier: MIT
#include "xbmhost/refusals/xbm_text.h"

#include <sys/types.h>

#include <cstring>
#include <memory>

#include "common/xbm_status.h"
#include "xbmhost/refusals/comment_bytes.h"
#include "xbmhost/system/files.h"

namespace {

// Both of the module's readers take lines through a 256-byte buffer: a
// read of 255 bytes, then a NUL.
constexpr size_t kLineSize = 256;
constexpr size_t kChunk = kLineSize - 1;
constexpr uint64_t kLastPosition = 0x7FFFFFFF;
constexpr size_t kValueTextLimit = 32;

struct Line {
    char text[kLineSize];
    uint64_t start = 0;
    uint64_t next = 0;          // where the following read starts
    bool endsAtLineEnd = false; // a CR or LF ended it
};

// For a lenient reading: the comment state at any offset the reading goes
// on from, which is never ahead of the last chunk read's end nor behind its
// start but when the reading goes back to a line it has read before.
class CommentTrack {
  public:
    CommentState stateAt(uint64_t offset) const
    {
        CommentState state = chunkState_;
        for (uint64_t at = chunkStart_; at < offset && at - chunkStart_ < chunkSize_; ++at)
            state = stateAfter(state, raw_[at - chunkStart_]);
        return state;
    }
    // Marks the bytes of a chunk read at start that lie inside comments
    // and that the module refuses, and reads them as '?'.
    void mend(uint64_t start, char *text, size_t size, bool *mended)
    {
        CommentState state = stateAt(start);
        chunkStart_ = start;
        chunkState_ = state;
        chunkSize_ = size;
        std::memcpy(raw_, text, size);
        for (size_t i = 0; i < size; ++i) {
            const unsigned char byte = static_cast<unsigned char>(text[i]);
            mended[i] = insideComment(state) && refusedInLine(byte);
            if (mended[i])
                text[i] = kMendedCommentByte;
            state = stateAfter(state, byte);
        }
    }
    // Back to offset, whose state was saved, as to a chunk not yet read.
    void restart(uint64_t offset, CommentState state)
    {
        chunkStart_ = offset;
        chunkState_ = state;
        chunkSize_ = 0;
    }

  private:
    uint64_t chunkStart_ = 0;
    CommentState chunkState_ = CommentState::Code;
    size_t chunkSize_ = 0;
    unsigned char raw_[kLineSize] = {};
};

// One reading: the file, what it found, and for a lenient one the comments.
struct Reading {
    FILE *file;
    XbmTextScan &scan;
    CommentTrack *comments; // null for the module's rules alone
    uint64_t notedUpTo = 0; // comment bytes ahead of this are noted
};

// The bytes a line looked at that were read as '?', each noted once.
void noteMended(Reading &reading, uint64_t start, const bool *mended, size_t examined)
{
    LenientFinds &finds = reading.scan.lenient;
    for (size_t i = 0; i < examined; ++i) {
        if (!mended[i] || start + i < reading.notedUpTo)
            continue;
        if (finds.commentBytes.size() < kNotedCommentBytes)
            finds.commentBytes.push_back(start + i);
        ++finds.commentByteCount;
    }
    if (start + examined > reading.notedUpTo)
        reading.notedUpTo = start + examined;
}

bool stopAt(XbmTextScan &scan, TextStop stop, int32_t status, uint64_t offset = 0)
{
    scan.stop = stop;
    scan.status = status;
    scan.stopOffset = offset;
    return false;
}

bool isPrintable(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x7E;
}

// One line from start, as the module's line reader takes it: blanks ahead
// of the text (line ends among them) become spaces, the first line end
// after text ends the line, any other byte outside printable ASCII is
// refused, and 255 bytes without a line end are cut after their last comma.
bool readLine(Reading &reading, uint64_t start, Line &line)
{
    FILE *file = reading.file;
    XbmTextScan &scan = reading.scan;
    line.text[kLineSize - 1] = '\0';
    line.start = start;
    line.endsAtLineEnd = false;
    if (fseeko(file, static_cast<off_t>(start), SEEK_SET) != 0)
        return stopAt(scan, TextStop::ReadError, FLT_ERR_READ);
    const size_t got = std::fread(line.text, 1, kChunk, file);
    if (got < kChunk && std::ferror(file))
        return stopAt(scan, TextStop::ReadError, FLT_ERR_READ);
    if (got == 0)
        return stopAt(scan, TextStop::EndOfFile, FLT_ERR_BAD_CONTENT, start);
    bool mended[kChunk] = {};
    if (reading.comments != nullptr)
        reading.comments->mend(start, line.text, got, mended);

    size_t i = 0;
    bool lineEnds = false;
    for (; i < got; ++i) {
        const unsigned char byte = static_cast<unsigned char>(line.text[i]);
        if (byte > ' ' && byte <= 0x7E)
            break;
        if (byte == '\r' || byte == '\n' || byte == '\t') {
            lineEnds = lineEnds || byte != '\t';
            line.text[i] = ' ';
        } else if (byte != ' ') {
            scan.badByte = byte;
            return stopAt(scan, TextStop::BadByte, FLT_ERR_BAD_CONTENT, start + i);
        }
    }
    const size_t textStart = i;

    size_t consumed = 0;
    for (; i < got && consumed == 0; ++i) {
        const unsigned char byte = static_cast<unsigned char>(line.text[i]);
        if (byte == '\t') {
            line.text[i] = ' ';
        } else if (byte == '\r' || byte == '\n') {
            line.text[i] = '\0';
            consumed = i + 1;
            line.endsAtLineEnd = true;
        } else if (!isPrintable(byte)) {
            scan.badByte = byte;
            return stopAt(scan, TextStop::BadByte, FLT_ERR_BAD_CONTENT, start + i);
        }
    }
    if (consumed == 0 && got == kChunk) {
        size_t afterComma = got;
        while (afterComma > 0 && line.text[afterComma - 1] != ',')
            --afterComma;
        if (afterComma == 0) {
            scan.runTextOffset = textStart < got ? static_cast<int64_t>(start + textStart) : -1;
            scan.runHasLineEnds = lineEnds;
            return stopAt(scan, TextStop::LongRun, FLT_ERR_BAD_CONTENT, start);
        }
        line.text[afterComma] = '\0';
        consumed = afterComma;
    } else if (consumed == 0) {
        line.text[got] = '\0';
        consumed = got;
    }
    line.next = start + consumed;
    if (line.next > kLastPosition)
        return stopAt(scan, TextStop::TooFar, FLT_ERR_SEEK);
    // Without a line end the module looked at every byte read, also those
    // after the comma it cut at.
    if (reading.comments != nullptr)
        noteMended(reading, start, mended, line.endsAtLineEnd ? consumed : got);
    return true;
}

uint32_t digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'z')
        return static_cast<uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z')
        return static_cast<uint32_t>(c - 'A' + 10);
    return 36;
}

// A C integer literal read as the module reads one: blanks, a sign, 0x hex,
// 0 octal or decimal, saturating at the 32-bit limits. *end is text when
// no digit stands there.
int32_t parseInteger(const char *text, const char **end)
{
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    uint32_t base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    const char *digits = p;
    uint64_t magnitude = 0;
    for (uint32_t digit = digitValue(*p); digit < base; digit = digitValue(*++p)) {
        if (magnitude <= UINT32_MAX)
            magnitude = magnitude * base + digit;
    }
    if (p == digits) {
        *end = text;
        return 0;
    }
    *end = p;
    if (negative)
        return magnitude >= 0x80000000u ? INT32_MIN : -static_cast<int32_t>(magnitude);
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}

bool isTokenSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

size_t nextToken(const char *&cursor)
{
    while (*cursor != '\0' && isTokenSeparator(*cursor))
        ++cursor;
    size_t length = 0;
    while (cursor[length] != '\0' && !isTokenSeparator(cursor[length]))
        ++length;
    return length;
}

// One "#define" line: the first macro name with an underscore names the
// image; a name ending in _width or _height gives that size.
void readDefine(const char *afterDefine, uint64_t defineOffset, XbmTextScan &scan)
{
    const char *macro = afterDefine;
    const size_t nameLength = nextToken(macro);
    if (nameLength == 0)
        return;
    const char *valueText = macro + nameLength;
    const size_t valueLength = nextToken(valueText);
    if (valueLength == 0)
        return;
    const char *end = valueText;
    const int32_t value = parseInteger(valueText, &end);

    size_t underscore = nameLength;
    while (underscore > 0 && macro[underscore - 1] != '_')
        --underscore;
    if (underscore == 0)
        return;
    if (!scan.named) {
        scan.named = true;
        scan.name.assign(macro, underscore - 1);
        scan.nameDefine.assign(macro, nameLength);
        scan.nameOffset = defineOffset;
    }
    const std::string suffix(macro + underscore, nameLength - underscore);
    SizeDefine *size = suffix == "width" ? &scan.width : suffix == "height" ? &scan.height : nullptr;
    if (size == nullptr)
        return;
    size->seen = true;
    size->offset = defineOffset;
    size->value = value;
    size->isNumber = end != valueText;
    size->valueText.assign(valueText, valueLength < kValueTextLimit ? valueLength : kValueTextLimit);
}

// Whether word lies wholly within the first limit bytes of text.
bool occursBefore(const char *text, size_t limit, const char *word)
{
    const size_t length = std::strlen(word);
    for (size_t i = 0; i + length <= limit; ++i) {
        if (std::memcmp(text + i, word, length) == 0)
            return true;
    }
    return false;
}

bool isNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// For a lenient reading: whether text declares an array of char or short,
// whatever its name, ahead of any comment: "char NAME[" or "short NAME[",
// with anything between. nameStart and nameLength place the name.
bool declaresArray(const char *text, size_t &nameStart, size_t &nameLength)
{
    const char *bracket = std::strchr(text, '[');
    if (bracket == nullptr)
        return false;
    const char *end = bracket;
    while (end > text && end[-1] == ' ')
        --end;
    const char *start = end;
    while (start > text && isNameByte(start[-1]))
        --start;
    if (start == end || (*start >= '0' && *start <= '9'))
        return false;
    const size_t before = static_cast<size_t>(start - text);
    if (occursBefore(text, before, "/*") || occursBefore(text, before, "//"))
        return false;
    if (!occursBefore(text, before, "short") && !occursBefore(text, before, "char"))
        return false;
    nameStart = before;
    nameLength = static_cast<size_t>(end - start);
    return true;
}

// Where a lenient reading can go back to: a line that declares an array
// under another name, with the reading as it stood at the line's start.
struct OtherArray {
    bool seen = false;
    uint64_t lineStart = 0;
    CommentState comments = CommentState::Code;
    size_t notedBytes = 0;
    uint64_t noteCount = 0;
    uint64_t notedUpTo = 0;
};

// The array declared at declared, a position in line: its element type,
// then the brace, which may stand on a later line.
bool readDeclaration(Reading &reading, Line &line, const char *declared, uint64_t &at, uint64_t &dataOffset)
{
    XbmTextScan &scan = reading.scan;
    scan.arrayDeclared = true;
    scan.arrayOffset = line.start + static_cast<uint64_t>(declared - line.text);
    // Only the text ahead of the array's name says its type.
    const size_t typeLength = static_cast<size_t>(declared - line.text);
    if (occursBefore(line.text, typeLength, "short"))
        scan.elementBits = 16;
    else if (occursBefore(line.text, typeLength, "char"))
        scan.elementBits = 8;
    else
        return stopAt(scan, TextStop::ArrayType, FLT_ERR_NOT_THIS_FORMAT);

    const char *brace = std::strchr(line.text, '{');
    while (brace == nullptr) {
        if (!readLine(reading, at, line))
            return false;
        at = line.next;
        brace = std::strchr(line.text, '{');
    }
    dataOffset = line.start + static_cast<uint64_t>(brace - line.text) + 1;
    if (scan.width.value == 0 || scan.height.value == 0)
        return stopAt(scan, TextStop::ZeroSize, FLT_ERR_NOT_THIS_FORMAT);
    return true;
}

// A lenient reading that met no array named after the image: back to the
// first array after the width and height, which the mended text names so.
// The name may grow only within its line's 255 bytes, so that the module
// cuts the mended text into the same lines.
bool readOtherArray(Reading &reading, const OtherArray &other, uint64_t &dataOffset)
{
    XbmTextScan &scan = reading.scan;
    const XbmTextScan atEnd = scan;
    LenientFinds &finds = scan.lenient;
    reading.comments->restart(other.lineStart, other.comments);
    finds.commentBytes.resize(other.notedBytes);
    finds.commentByteCount = other.noteCount;
    reading.notedUpTo = other.notedUpTo;
    scan.stop = TextStop::None;
    scan.status = FLT_SUCCESS;

    Line line;
    size_t nameStart = 0;
    size_t nameLength = 0;
    const size_t mendedLength = scan.name.size() + 5;
    if (!readLine(reading, other.lineStart, line) || !declaresArray(line.text, nameStart, nameLength) ||
        (mendedLength > nameLength &&
         (!line.endsAtLineEnd || line.next - line.start + (mendedLength - nameLength) > kChunk))) {
        scan = atEnd;
        return false;
    }
    finds.arrayRenamed = true;
    finds.arrayName.assign(line.text + nameStart, nameLength);
    finds.arrayNameOffset = line.start + nameStart;
    uint64_t at = line.next;
    return readDeclaration(reading, line, line.text + nameStart, at, dataOffset);
}

// Lines from the start until the array opens; dataOffset is the byte after
// its brace.
bool readHeader(Reading &reading, uint64_t &dataOffset)
{
    XbmTextScan &scan = reading.scan;
    Line line;
    OtherArray other;
    uint64_t at = 0;
    for (;;) {
        OtherArray here;
        if (reading.comments != nullptr && !other.seen) {
            here = OtherArray{true,
                              at,
                              reading.comments->stateAt(at),
                              scan.lenient.commentBytes.size(),
                              scan.lenient.commentByteCount,
                              reading.notedUpTo};
        }
        if (!readLine(reading, at, line)) {
            if (other.seen && scan.stop == TextStop::EndOfFile)
                return readOtherArray(reading, other, dataOffset);
            return false;
        }
        at = line.next;
        if (const char *define = std::strstr(line.text, "#define")) {
            readDefine(define + 7, line.start + static_cast<uint64_t>(define - line.text), scan);
            continue;
        }
        if (!scan.named)
            continue;
        const std::string bitsName = scan.name + "_bits";
        const char *declared = std::strstr(line.text, bitsName.c_str());
        if (declared != nullptr)
            return readDeclaration(reading, line, declared, at, dataOffset);
        size_t nameStart = 0;
        size_t nameLength = 0;
        if (here.seen && scan.width.seen && scan.height.seen &&
            declaresArray(line.text, nameStart, nameLength))
            other = here;
    }
}

// The values of every row, from dataOffset, as the module's row reader
// takes them: a comment closed on its line is passed over and "//" ends the
// line, other text that is not a number is skipped with its comma, a value
// without a comma after it ends its line's use, and a row that ends on a
// comma lets the next row start right after it.
bool readRows(Reading &reading, uint64_t dataOffset)
{
    XbmTextScan &scan = reading.scan;
    const int64_t rowBytes = (static_cast<int64_t>(scan.width.value) + 7) / 8;
    const int64_t step = scan.elementBits == 16 ? 2 : 1;
    scan.valuesNeeded =
        static_cast<uint64_t>(scan.height.value) * static_cast<uint64_t>((rowBytes + step - 1) / step);
    scan.inData = true;

    Line line;
    uint64_t at = dataOffset;
    for (int32_t row = 0; row < scan.height.value; ++row) {
        bool needLine = true;
        bool commaAfterLast = false;
        const char *cursor = line.text;
        for (int64_t c = 0; c < rowBytes;) {
            if (needLine) {
                if (!readLine(reading, at, line))
                    return false;
                at = line.next;
                cursor = line.text;
                needLine = false;
            }
            const char *end = cursor;
            parseInteger(cursor, &end);
            const bool isValue = end != cursor;
            if (!isValue) {
                // A comment closed on its line is passed over, "//" ends
                // the line; other text goes with its comma.
                const char *text = cursor;
                while (*text == ' ')
                    ++text;
                if (text[0] == '/' && text[1] == '/') {
                    needLine = true;
                    continue;
                }
                const char *close = text[0] == '/' && text[1] == '*' ? std::strstr(text + 2, "*/") : nullptr;
                if (close != nullptr) {
                    cursor = close + 2;
                    continue;
                }
            }
            // The text of a value holds no comma: the first one after it
            // is the first after the value.
            const char *comma = std::strchr(end, ',');
            if (comma != nullptr)
                cursor = comma + 1;
            else
                needLine = true;
            if (!isValue)
                continue;
            commaAfterLast = comma != nullptr;
            ++scan.valuesRead;
            c += step;
        }
        if (commaAfterLast)
            at = line.start + static_cast<uint64_t>(cursor - line.text);
    }
    return true;
}

} // namespace

XbmTextScan scanXbmText(FILE *file, bool rows, bool lenient)
{
    XbmTextScan scan;
    CommentTrack comments;
    Reading reading{file, scan, lenient ? &comments : nullptr};
    uint64_t dataOffset = 0;
    if (!readHeader(reading, dataOffset))
        return scan;
    if (rows && scan.width.value > 0 && scan.height.value > 0)
        readRows(reading, dataOffset);
    return scan;
}

int elementBitsOf(const std::string &path)
{
    const std::unique_ptr<FILE, int (*)(FILE *)> file(openStreamForReading(path.c_str()), std::fclose);
    if (file == nullptr)
        return 0;
    const XbmTextScan scan = scanXbmText(file.get(), false);
    return scan.stop == TextStop::None ? scan.elementBits : 0;
}
