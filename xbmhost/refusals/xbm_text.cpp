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
// The file is read in pieces of about this size, whatever its lines.
constexpr size_t kWindowSize = 64 * 1024;
// libX11 reads lines of at most this many characters (hotspot/): a name
// that grows keeps its #define line within them.
constexpr uint64_t kX11LineLimit = 253;

// Line ends counted from a known place on, as text_place.h counts them.
struct LineCount {
    uint64_t offset = 0;
    uint64_t line = 1;
    uint64_t lineStart = 0;

    TextPlace place() const
    {
        return TextPlace{line, offset - lineStart + 1};
    }
};

// Advances state over bytes; each byte inside a comment that the module
// refuses is handed to mend by its index. Code is skipped to its next '/'.
template <typename Mend>
CommentState followComments(CommentState state, const char *bytes, size_t size, Mend mend)
{
    size_t i = 0;
    while (i < size) {
        if (state == CommentState::Code) {
            const void *slash = std::memchr(bytes + i, '/', size - i);
            if (slash == nullptr)
                return state;
            i = static_cast<size_t>(static_cast<const char *>(slash) - bytes) + 1;
            state = CommentState::Slash;
            continue;
        }
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (insideComment(state) && refusedInLine(byte))
            mend(i);
        state = stateAfter(state, byte);
        ++i;
    }
    return state;
}

// The file read once from a start, through a window that holds the bytes
// from one before the last line asked for to well past it. It counts line
// ends as the window moves on, so that any byte it holds can be placed,
// and, for a lenient reading, follows the comments as bytes arrive and
// notes those inside them that the module refuses; once told to, it holds
// each of those as '?'.
class TextWindow {
  public:
    TextWindow(FILE *file, bool comments) : file_(file), comments_(comments), bytes_(kWindowSize) {}

    // Holds the bytes from offset on (never before the window's start), want
    // of them or up to the file's end. false when a read failed.
    bool reach(uint64_t offset, size_t want)
    {
        if (failed_)
            return false;
        if (offset + want <= start_ + held_ || atEnd_)
            return true;
        // One byte before offset stays, for the place of offset itself.
        drop(offset > start_ ? offset - 1 : start_);
        while (!atEnd_ && start_ + held_ < offset + want) {
            const size_t room = bytes_.size() - held_;
            const size_t got = std::fread(bytes_.data() + held_, 1, room, file_);
            take(got);
            // fread comes short only at the end or on an error.
            if (got < room) {
                if (std::ferror(file_)) {
                    failed_ = true;
                    return false;
                }
                atEnd_ = true;
            }
        }
        return true;
    }

    // How many bytes are held from offset on.
    size_t heldFrom(uint64_t offset) const
    {
        return static_cast<size_t>(start_ + held_ - offset);
    }

    // The held byte at offset. Pointers stay good until the next reach.
    const char *at(uint64_t offset) const
    {
        return bytes_.data() + (offset - start_);
    }

    // The place of offset, which is held or the file's end; past the end,
    // where the file ends.
    TextPlace placeOf(uint64_t offset)
    {
        reach(offset, 1);
        const uint64_t end = start_ + held_;
        if (offset > end)
            offset = end;
        if (cursor_.offset < start_ || cursor_.offset > offset)
            cursor_ = startCount_;
        countLines(cursor_, offset);
        return cursor_.place();
    }

    // For a lenient reading: the comment state at a held offset.
    CommentState commentStateAt(uint64_t offset) const
    {
        return followComments(startComments_, bytes_.data(), static_cast<size_t>(offset - start_),
                              [](size_t) {});
    }

    // Whether the held byte at offset lies in a comment and is refused by
    // the module.
    bool isMended(uint64_t offset) const
    {
        size_t low = mendedHead_;
        size_t high = mended_.size();
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            if (mended_[middle] < offset)
                low = middle + 1;
            else
                high = middle;
        }
        return low < mended_.size() && mended_[low] == offset;
    }

    // From now on those bytes are held as '?', the ones held already too.
    void mendHeld()
    {
        mendAsHeld_ = true;
        for (size_t i = mendedHead_; i < mended_.size(); ++i) {
            if (mended_[i] >= start_ && mended_[i] < start_ + held_)
                bytes_[static_cast<size_t>(mended_[i] - start_)] = kMendedCommentByte;
        }
    }

    // The next such byte before end, each given once, in the file's order.
    bool nextMendedBefore(uint64_t end, uint64_t &offset)
    {
        if (mendedHead_ == mended_.size() || mended_[mendedHead_] >= end)
            return false;
        offset = mended_[mendedHead_++];
        if (mendedHead_ == mended_.size()) {
            mended_.clear();
            mendedHead_ = 0;
        }
        return true;
    }

    // Reads on from offset, at place, in comment state, as from a start.
    bool restart(uint64_t offset, CommentState state, const TextPlace &place)
    {
        failed_ = fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0;
        start_ = offset;
        held_ = 0;
        atEnd_ = false;
        startComments_ = state;
        arrivingComments_ = state;
        mended_.clear();
        mendedHead_ = 0;
        startCount_ = LineCount{offset, place.line, offset - (place.column - 1)};
        cursor_ = startCount_;
        return !failed_;
    }

  private:
    // Counts the line ends among the held bytes from count's offset to
    // offset: LF, CR LF at its LF, a lone CR, also the file's last byte.
    void countLines(LineCount &count, uint64_t offset) const
    {
        const uint64_t end = start_ + held_;
        for (uint64_t at = count.offset; at < offset; ++at) {
            const char byte = bytes_[static_cast<size_t>(at - start_)];
            if (byte != '\n' && byte != '\r')
                continue;
            if (byte == '\r' && at + 1 < end && bytes_[static_cast<size_t>(at + 1 - start_)] == '\n')
                continue;
            ++count.line;
            count.lineStart = at + 1;
        }
        count.offset = offset;
    }

    // Lets go of the bytes ahead of offset, counting their lines and
    // following their comments first.
    void drop(uint64_t offset)
    {
        if (offset <= start_)
            return;
        const size_t dropped = static_cast<size_t>(offset - start_);
        if (startCount_.offset < offset)
            countLines(startCount_, offset);
        if (comments_)
            startComments_ = followComments(startComments_, bytes_.data(), dropped, [](size_t) {});
        std::memmove(bytes_.data(), bytes_.data() + dropped, held_ - dropped);
        start_ = offset;
        held_ -= dropped;
    }

    // got bytes arrived after those held.
    void take(size_t got)
    {
        char *arrived = bytes_.data() + held_;
        if (comments_) {
            const uint64_t first = start_ + held_;
            arrivingComments_ = followComments(arrivingComments_, arrived, got, [&](size_t i) {
                mended_.push_back(first + i);
                if (mendAsHeld_)
                    arrived[i] = kMendedCommentByte;
            });
        }
        held_ += got;
    }

    FILE *file_;
    bool comments_;
    std::vector<char> bytes_;
    uint64_t start_ = 0; // the file offset of bytes_[0]
    size_t held_ = 0;
    bool atEnd_ = false;
    bool failed_ = false;
    LineCount startCount_;                               // at start_
    LineCount cursor_;                                   // where the last place was asked
    CommentState startComments_ = CommentState::Code;    // at start_
    CommentState arrivingComments_ = CommentState::Code; // after the bytes held
    // Offsets of the bytes that a lenient reading mends, from mendedHead_
    // on those not yet given out.
    std::vector<uint64_t> mended_;
    size_t mendedHead_ = 0;
    bool mendAsHeld_ = false;
};

// One line as the module's line reader takes it, by file offsets: the read
// began at start and got bytes; its text begins at textStart and ends at
// end, where the module puts its NUL; the next read begins at next.
struct Line {
    uint64_t start = 0;
    uint64_t textStart = 0;
    uint64_t end = 0;
    uint64_t next = 0;
    size_t got = 0;
    bool endsAtLineEnd = false; // a CR or LF ended it
};

// A header line, also as the module's buffer holds it: NUL-terminated, its
// tabs and leading line ends made spaces.
struct HeaderLine {
    Line span;
    char text[kLineSize];
};

// Which rules a reading follows: the module's; the lenient ones; or both,
// the module's until they refuse what the lenient ones let pass.
enum class Rules { Module, Lenient, Both };

// The mended text's renames depend on the #define that named the image.
struct NameDefine {
    Line line;
    uint64_t macroOffset = 0;
    std::string plainName;
};

// The lenient reading's notes, as they stood at some point.
struct Notes {
    size_t noted = 0;
    uint64_t count = 0;
    uint64_t upTo = 0;
};

// One reading: the file, what it found, and for a lenient one the notes.
struct Reading {
    TextWindow window;
    XbmTextScan &scan;
    Rules rules;
    XbmTextScan *plain;     // Both: where the module's reading is kept
    bool plainKept = false; // the module's reading stopped and was kept
    uint64_t notedUpTo = 0; // comment bytes ahead of this are noted
    uint64_t shift = 0;     // how much later each byte stands in the mended text
    NameDefine name;        // lenient readings
    std::string plainBits;  // the array's name in the mended text
    bool plainBitsSeen = false;
    // Bytes from clearFrom to clearTo are known to be neither line ends nor
    // refused: lines that start inside the last are not looked at twice.
    uint64_t clearFrom = 1;
    uint64_t clearTo = 0;

    Reading(FILE *file, XbmTextScan &s, Rules r, XbmTextScan *p)
        : window(file, r != Rules::Module), scan(s), rules(r), plain(p)
    {
    }

    Notes notes() const
    {
        return Notes{scan.lenient.commentBytes.size(), scan.lenient.commentByteCount, notedUpTo};
    }

    // The module's reading is kept as it stands; the lenient one goes on,
    // reading mended bytes.
    void keepPlain(const XbmTextScan &stopped)
    {
        *plain = stopped;
        plainKept = true;
        rules = Rules::Lenient;
        window.mendHeld();
        clearFrom = 1;
        clearTo = 0;
    }
};

bool isSpecial(unsigned char byte)
{
    return (byte < 0x20 && byte != '\t') || byte > 0x7E;
}

// Whether all eight bytes are printable ASCII (see the module's
// line_reader.cpp): no borrow below 0x20, no carry above 0x7E.
bool allPrintable(const char *bytes)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kTops = 0x8080808080808080ull;
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    const uint64_t control = (word - 0x20 * kOnes) & ~word;
    const uint64_t high = (word + kOnes) | word;
    return ((control | high) & kTops) == 0;
}

// The first line end or refused byte from from on, or limit; all held.
uint64_t firstSpecial(Reading &reading, uint64_t from, uint64_t limit)
{
    uint64_t at = from;
    if (reading.clearFrom <= from && from <= reading.clearTo)
        at = reading.clearTo;
    else
        reading.clearFrom = from;
    if (at >= limit)
        return limit;
    const char *bytes = reading.window.at(at);
    const size_t size = static_cast<size_t>(limit - at);
    size_t i = 0;
    for (;;) {
        while (i + 8 <= size && allPrintable(bytes + i))
            i += 8;
        const size_t stop = i + 8 <= size ? i + 8 : size;
        while (i < stop && !isSpecial(static_cast<unsigned char>(bytes[i])))
            ++i;
        if (i < stop || i == size)
            break;
    }
    reading.clearTo = at + i;
    return reading.clearTo;
}

// Stops the reading into scan, with the places its words need.
bool stopAt(Reading &reading, XbmTextScan &scan, TextStop stop, int32_t status, uint64_t offset = 0)
{
    scan.stop = stop;
    scan.status = status;
    scan.stopOffset = offset;
    TextWindow &window = reading.window;
    switch (stop) {
    case TextStop::EndOfFile:
        if (offset > 0)
            scan.endPlace = window.placeOf(offset - 1);
        break;
    case TextStop::BadByte:
        scan.stopPlace = window.placeOf(offset);
        break;
    case TextStop::LongRun:
        scan.stopPlace = window.placeOf(offset);
        if (scan.runTextOffset >= 0)
            scan.runTextPlace = window.placeOf(static_cast<uint64_t>(scan.runTextOffset));
        scan.runEndPlace = window.placeOf(offset + kChunk - 1);
        break;
    default:
        break;
    }
    return false;
}

// The bytes a line looked at that are read as '?', each noted once.
void noteMended(Reading &reading, uint64_t examinedEnd)
{
    if (examinedEnd <= reading.notedUpTo)
        return;
    LenientFinds &finds = reading.scan.lenient;
    uint64_t offset = 0;
    while (reading.window.nextMendedBefore(examinedEnd, offset)) {
        // A line cut at a comma looked past its end: the next one starts
        // among bytes noted already.
        if (offset < reading.notedUpTo)
            continue;
        if (finds.commentBytes.size() < kNotedCommentBytes) {
            finds.commentBytes.push_back(offset);
            finds.commentBytePlaces.push_back(reading.window.placeOf(offset));
        }
        ++finds.commentByteCount;
    }
    reading.notedUpTo = examinedEnd;
}

bool readLine(Reading &reading, uint64_t start, Line &line);

// A byte the module refuses at offset, in the line read from start. Where
// the lenient reading reads it as '?', the module's reading is kept and the
// lenient one reads the line again.
bool refuseByte(Reading &reading, uint64_t start, Line &line, uint64_t offset, unsigned char byte)
{
    XbmTextScan &scan = reading.scan;
    scan.badByte = byte;
    if (reading.rules == Rules::Both && reading.window.isMended(offset)) {
        XbmTextScan stopped = scan;
        stopAt(reading, stopped, TextStop::BadByte, FLT_ERR_BAD_CONTENT, offset);
        reading.keepPlain(stopped);
        scan.badByte = 0;
        return readLine(reading, start, line);
    }
    return stopAt(reading, scan, TextStop::BadByte, FLT_ERR_BAD_CONTENT, offset);
}

// One line from start, as the module's line reader takes it: blanks ahead
// of the text (line ends among them) become spaces, the first line end
// after text ends the line, any other byte outside printable ASCII is
// refused, and 255 bytes without a line end are cut after their last comma.
bool readLine(Reading &reading, uint64_t start, Line &line)
{
    XbmTextScan &scan = reading.scan;
    TextWindow &window = reading.window;
    if (!window.reach(start, kChunk))
        return stopAt(reading, scan, TextStop::ReadError, FLT_ERR_READ);
    const size_t held = window.heldFrom(start);
    const size_t got = held < kChunk ? held : kChunk;
    if (got == 0)
        return stopAt(reading, scan, TextStop::EndOfFile, FLT_ERR_BAD_CONTENT, start);
    const char *bytes = window.at(start);
    line.start = start;
    line.got = got;
    line.endsAtLineEnd = false;

    size_t i = 0;
    bool lineEnds = false;
    for (; i < got; ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte > ' ' && byte <= 0x7E)
            break;
        if (byte == '\r' || byte == '\n')
            lineEnds = true;
        else if (byte != '\t' && byte != ' ')
            return refuseByte(reading, start, line, start + i, byte);
    }
    line.textStart = start + i;

    const uint64_t special = firstSpecial(reading, start + i, start + got);
    if (special < start + got) {
        const unsigned char byte = static_cast<unsigned char>(bytes[special - start]);
        if (byte != '\r' && byte != '\n')
            return refuseByte(reading, start, line, special, byte);
        line.end = special;
        line.next = special + 1;
        line.endsAtLineEnd = true;
    } else if (got == kChunk) {
        size_t afterComma = got;
        while (afterComma > 0 && bytes[afterComma - 1] != ',')
            --afterComma;
        if (afterComma == 0) {
            scan.runTextOffset = i < got ? static_cast<int64_t>(start + i) : -1;
            scan.runHasLineEnds = lineEnds;
            return stopAt(reading, scan, TextStop::LongRun, FLT_ERR_BAD_CONTENT, start);
        }
        line.end = start + afterComma;
        line.next = line.end;
    } else {
        line.end = start + got;
        line.next = line.end;
    }
    if (line.next + reading.shift > kLastPosition)
        return stopAt(reading, scan, TextStop::TooFar, FLT_ERR_SEEK);
    // Without a line end the module looked at every byte read, also those
    // after the comma it cut at.
    noteMended(reading, line.endsAtLineEnd ? line.next : start + got);
    return true;
}

bool readHeaderLine(Reading &reading, uint64_t start, HeaderLine &line)
{
    if (!readLine(reading, start, line.span))
        return false;
    const char *bytes = reading.window.at(start);
    const size_t length = static_cast<size_t>(line.span.end - start);
    for (size_t i = 0; i < length; ++i) {
        const char byte = bytes[i];
        line.text[i] = byte == '\t' || byte == '\r' || byte == '\n' ? ' ' : byte;
    }
    line.text[length] = '\0';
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

bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// A C integer literal read as the module reads one: blanks, a sign, 0x hex,
// 0 octal or decimal, saturating at the 32-bit limits. *end is text when
// no digit stands there.
int32_t parseInteger(const char *text, const char **end)
{
    const char *p = text;
    while (isBlank(*p))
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

// Where parseInteger would end on the text from p to limit (the line's
// NUL): p itself when no number stands there.
const char *numberEnd(const char *p, const char *limit)
{
    const char *text = p;
    while (p < limit && isBlank(*p))
        ++p;
    if (p < limit && (*p == '-' || *p == '+'))
        ++p;
    uint32_t base = 10;
    if (p < limit && *p == '0') {
        base = 8;
        if (p + 1 < limit && (p[1] == 'x' || p[1] == 'X')) {
            base = 16;
            p += 2;
        }
    }
    const char *digits = p;
    while (p < limit && digitValue(*p) < base)
        ++p;
    return p == digits ? text : p;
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

// The image's name in the mended text for a #define whose macro is name
// followed by "_" and suffix.
std::string plainNameFor(const std::string &name, const std::string &suffix)
{
    if (suffix == "hot" && !name.empty() && (name.back() == 'x' || name.back() == 'y'))
        return std::string(kPlainImageName) + "_" + name.back();
    return kPlainImageName;
}

// One "#define" line: the first macro name with an underscore names the
// image; a name ending in _width or _height gives that size.
void readDefine(Reading &reading, const HeaderLine &line, const char *define)
{
    XbmTextScan &scan = reading.scan;
    const uint64_t defineOffset = line.span.start + static_cast<uint64_t>(define - line.text);
    const char *macro = define + 7;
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
    const std::string suffix(macro + underscore, nameLength - underscore);
    if (!scan.named) {
        scan.named = true;
        scan.name.assign(macro, underscore - 1);
        scan.nameDefine.assign(macro, nameLength);
        scan.nameOffset = defineOffset;
        scan.namePlace = reading.window.placeOf(defineOffset);
        if (reading.rules != Rules::Module) {
            reading.name.line = line.span;
            reading.name.macroOffset = line.span.start + static_cast<uint64_t>(macro - line.text);
            reading.name.plainName = plainNameFor(scan.name, suffix);
            reading.plainBits = reading.name.plainName + "_bits";
        }
    }
    SizeDefine *size = suffix == "width" ? &scan.width : suffix == "height" ? &scan.height : nullptr;
    if (size == nullptr)
        return;
    size->seen = true;
    size->offset = defineOffset;
    size->place = reading.window.placeOf(defineOffset);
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
    TextPlace place;
    Notes notes;
    SizeDefine width;
    SizeDefine height;
    bool plainBitsSeen = false; // on a line between the image's name and this one
};

// The array declared at declared, a position in line: its element type,
// then the brace, which may stand on a later line.
bool readDeclaration(Reading &reading, HeaderLine &line, const char *declared, uint64_t &at,
                     uint64_t &dataOffset)
{
    XbmTextScan &scan = reading.scan;
    scan.arrayDeclared = true;
    scan.arrayOffset = line.span.start + static_cast<uint64_t>(declared - line.text);
    scan.arrayPlace = reading.window.placeOf(scan.arrayOffset);
    // Only the text ahead of the array's name says its type.
    const size_t typeLength = static_cast<size_t>(declared - line.text);
    if (occursBefore(line.text, typeLength, "short"))
        scan.elementBits = 16;
    else if (occursBefore(line.text, typeLength, "char"))
        scan.elementBits = 8;
    else
        return stopAt(reading, scan, TextStop::ArrayType, FLT_ERR_NOT_THIS_FORMAT);

    const char *brace = std::strchr(line.text, '{');
    while (brace == nullptr) {
        if (!readHeaderLine(reading, at, line))
            return false;
        at = line.span.next;
        brace = std::strchr(line.text, '{');
    }
    dataOffset = line.span.start + static_cast<uint64_t>(brace - line.text) + 1;
    scan.dataOffset = dataOffset;
    if (scan.width.value == 0 || scan.height.value == 0)
        return stopAt(reading, scan, TextStop::ZeroSize, FLT_ERR_NOT_THIS_FORMAT);
    return true;
}

// A replacement of length bytes at offset by text padded with spaces to
// that length; growth is what it adds beyond.
TextEdit paddedEdit(uint64_t offset, size_t length, std::string text, uint64_t &growth)
{
    growth = text.size() > length ? text.size() - length : 0;
    if (text.size() < length)
        text.append(length - text.size(), ' ');
    return TextEdit{offset, length, text};
}

// Whether a line that grows by growth is still cut where it was: it ends
// at a line end that stays within the module's read.
bool staysOneLine(const Line &line, uint64_t growth)
{
    return growth == 0 || (line.endsAtLineEnd && line.next - line.start + growth <= kChunk);
}

// A lenient reading that met no array named after the image: back to the
// first array after the width and height, with the sizes defined ahead of
// it, which the mended text names plainly, and the image's name with it.
// The module must then find that array where this reading does: its plain
// name stands on no line between, and the two lines renamed are cut into
// the same lines as before.
bool readOtherArray(Reading &reading, const OtherArray &other, uint64_t &dataOffset)
{
    XbmTextScan &scan = reading.scan;
    const XbmTextScan atEnd = scan;
    const auto giveUp = [&] {
        scan = atEnd;
        return false;
    };
    const NameDefine &name = reading.name;
    uint64_t nameGrowth = 0;
    const TextEdit nameEdit =
        paddedEdit(name.macroOffset, scan.nameDefine.size(),
                   name.plainName + scan.nameDefine.substr(scan.name.size()), nameGrowth);
    const uint64_t defineLength = name.line.end - scan.nameOffset;
    if (other.plainBitsSeen || !staysOneLine(name.line, nameGrowth) ||
        (defineLength <= kX11LineLimit && defineLength + nameGrowth > kX11LineLimit) ||
        other.lineStart + nameGrowth > kLastPosition)
        return giveUp();

    if (!reading.window.restart(other.lineStart, other.comments, other.place))
        return giveUp();
    LenientFinds &finds = scan.lenient;
    finds.commentBytes.resize(other.notes.noted);
    finds.commentBytePlaces.resize(other.notes.noted);
    finds.commentByteCount = other.notes.count;
    reading.notedUpTo = other.notes.upTo;
    reading.clearFrom = 1;
    reading.clearTo = 0;
    scan.width = other.width;
    scan.height = other.height;
    scan.stop = TextStop::None;
    scan.status = FLT_SUCCESS;
    scan.stopOffset = 0;
    reading.shift = nameGrowth;

    HeaderLine line;
    size_t nameStart = 0;
    size_t nameLength = 0;
    if (!readHeaderLine(reading, other.lineStart, line) || !declaresArray(line.text, nameStart, nameLength) ||
        occursBefore(line.text, nameStart, reading.plainBits.c_str()))
        return giveUp();
    uint64_t arrayGrowth = 0;
    const TextEdit arrayEdit =
        paddedEdit(line.span.start + nameStart, nameLength, reading.plainBits, arrayGrowth);
    reading.shift += arrayGrowth;
    if (!staysOneLine(line.span, arrayGrowth) || line.span.next + reading.shift > kLastPosition)
        return giveUp();
    finds.arrayRenamed = true;
    finds.arrayName.assign(line.text + nameStart, nameLength);
    finds.arrayNameOffset = arrayEdit.offset;
    finds.arrayNamePlace = reading.window.placeOf(arrayEdit.offset);
    finds.renames = {nameEdit, arrayEdit};
    uint64_t at = line.span.next;
    return readDeclaration(reading, line, line.text + nameStart, at, dataOffset);
}

// Lines from the start until the array opens; dataOffset is the byte after
// its brace.
bool readHeader(Reading &reading, uint64_t &dataOffset)
{
    XbmTextScan &scan = reading.scan;
    HeaderLine line;
    OtherArray other;
    uint64_t at = 0;
    std::string bitsName;
    for (;;) {
        const Notes before = reading.notes();
        if (!readHeaderLine(reading, at, line)) {
            if (!other.seen || scan.stop != TextStop::EndOfFile)
                return false;
            if (reading.rules == Rules::Both)
                reading.keepPlain(scan);
            return readOtherArray(reading, other, dataOffset);
        }
        const uint64_t lineStart = at;
        at = line.span.next;
        if (const char *define = std::strstr(line.text, "#define")) {
            readDefine(reading, line, define);
            continue;
        }
        if (!scan.named)
            continue;
        if (bitsName.empty())
            bitsName = scan.name + "_bits";
        const char *declared = std::strstr(line.text, bitsName.c_str());
        if (declared != nullptr)
            return readDeclaration(reading, line, declared, at, dataOffset);
        if (reading.rules == Rules::Module || other.seen)
            continue;
        size_t nameStart = 0;
        size_t nameLength = 0;
        if (scan.width.seen && scan.height.seen && declaresArray(line.text, nameStart, nameLength)) {
            other = OtherArray{true,
                               lineStart,
                               reading.window.commentStateAt(lineStart),
                               reading.window.placeOf(lineStart),
                               before,
                               scan.width,
                               scan.height,
                               reading.plainBitsSeen};
        } else if (std::strstr(line.text, reading.plainBits.c_str()) != nullptr) {
            reading.plainBitsSeen = true;
        }
    }
}

// Whether the module, reading a line from at, inside line and after its
// text began, gets the rest of line: text stands between at and a line
// end, or the line ran to the file's end. (A line cut at a comma reads on
// further from at; blanks up to the line end read on into the next line.)
bool continuesLine(Reading &reading, const Line &line, uint64_t at)
{
    if (at <= line.textStart || at > line.end)
        return false;
    if (!line.endsAtLineEnd)
        return line.got < kChunk;
    const char *bytes = reading.window.at(at);
    for (uint64_t i = 0; i < line.end - at; ++i) {
        if (bytes[i] != ' ' && bytes[i] != '\t')
            return true;
    }
    return false;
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
    bool haveLine = false;
    uint64_t at = dataOffset;
    for (int32_t row = 0; row < scan.height.value; ++row) {
        bool needLine = true;
        bool commaAfterLast = false;
        uint64_t cursor = at;
        // The module reads a line from at; when that is the rest of the
        // line read last, it is taken from there.
        if (haveLine && continuesLine(reading, line, at)) {
            needLine = false;
            at = line.next;
        }
        for (int64_t c = 0; c < rowBytes;) {
            if (needLine) {
                if (!readLine(reading, at, line))
                    return false;
                haveLine = true;
                at = line.next;
                cursor = line.start;
                needLine = false;
            }
            const char *text = reading.window.at(line.start);
            const char *limit = text + (line.end - line.start);
            const char *p = text + (cursor - line.start);
            const char *end = numberEnd(p, limit);
            const bool isValue = end != p;
            if (!isValue) {
                // A comment closed on its line is passed over, "//" ends
                // the line; other text goes with its comma.
                // The module's line has its tabs and leading line ends
                // as spaces, and skips spaces alone.
                const char *q = p;
                while (q < limit && (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n'))
                    ++q;
                if (limit - q >= 2 && q[0] == '/' && q[1] == '/') {
                    needLine = true;
                    continue;
                }
                const char *close = nullptr;
                if (limit - q >= 2 && q[0] == '/' && q[1] == '*') {
                    for (const char *r = q + 2; r + 1 < limit; ++r) {
                        if (r[0] == '*' && r[1] == '/') {
                            close = r;
                            break;
                        }
                    }
                }
                if (close != nullptr) {
                    cursor = line.start + static_cast<uint64_t>(close + 2 - text);
                    continue;
                }
            }
            // The text of a value holds no comma: the first one after it
            // is the first after the value.
            const void *comma = std::memchr(end, ',', static_cast<size_t>(limit - end));
            if (comma != nullptr)
                cursor = line.start + static_cast<uint64_t>(static_cast<const char *>(comma) - text) + 1;
            else
                needLine = true;
            if (!isValue)
                continue;
            commaAfterLast = comma != nullptr;
            ++scan.valuesRead;
            c += step;
        }
        if (commaAfterLast)
            at = cursor;
    }
    return true;
}

void read(FILE *file, bool rows, Reading &reading)
{
    XbmTextScan &scan = reading.scan;
    if (reading.rules == Rules::Lenient)
        reading.window.mendHeld();
    if (fseeko(file, 0, SEEK_SET) != 0) {
        stopAt(reading, scan, TextStop::ReadError, FLT_ERR_READ);
        return;
    }
    uint64_t dataOffset = 0;
    if (!readHeader(reading, dataOffset))
        return;
    if (rows && scan.width.value > 0 && scan.height.value > 0)
        readRows(reading, dataOffset);
}

} // namespace

XbmTextScan scanXbmText(FILE *file, bool rows, bool lenient)
{
    XbmTextScan scan;
    Reading reading(file, scan, lenient ? Rules::Lenient : Rules::Module, nullptr);
    read(file, rows, reading);
    return scan;
}

XbmTextReadings scanXbmTextBothWays(FILE *file, bool rows)
{
    XbmTextReadings readings;
    Reading reading(file, readings.lenient, Rules::Both, &readings.plain);
    read(file, rows, reading);
    if (!reading.plainKept)
        readings.plain = readings.lenient;
    return readings;
}

int elementBitsOf(const std::string &path)
{
    const std::unique_ptr<FILE, int (*)(FILE *)> file(openStreamForReading(path.c_str()), std::fclose);
    if (file == nullptr)
        return 0;
    const XbmTextScan scan = scanXbmText(file.get(), false);
    return scan.stop == TextStop::None ? scan.elementBits : 0;
}
