// SPDX-License-Identifier: MIT
// The hosts' own reading of XBM text (xbmhost/refusals/xbm_text.h) against the
// module's: on every prefix of the good files and on many damaged and
// generated texts, the status the tool's reading ends with is the status
// fltInfo and fltLoad return, and where both succeed the size and element
// size agree. The tool explains a failure only on such agreement, so this
// is what keeps its messages true. Its lenient reading of a text agrees in
// the same way with the module's reading of the text mended as --lenient
// mends it, whatever the image's name holds, and finds nothing to mend
// where the module reads the text. Both readings taken in one pass are the
// two taken apart, and the places the reading gives are the lines and
// columns of text_place.h.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "common/xbm_header.h"
#include "common/xbm_status.h"
#include "entry/flt_entry.h"
#include "load_harness.h"
#include "memory_file.h"
#include "read/xbm_read.h"
#include "xbmhost/hotspot/hot_spot_reader.h"
#include "xbmhost/lenient/mended_text.h"
#include "xbmhost/refusals/image_signatures.h"
#include "xbmhost/refusals/text_place.h"
#include "xbmhost/refusals/xbm_text.h"

namespace {

// Loads run only for images up to this many pixels, in both readers.
constexpr int64_t kMostLoadedPixels = 1 << 16;
constexpr char kPath[] = "agree.xbm";

struct Outcome {
    int32_t infoStatus = 0;
    int32_t width = 0;
    int32_t height = 0;
    int elementBits = 0;
    uint64_t dataOffset = 0; // where the rows' values begin
    bool loaded = false;
    int32_t loadStatus = 0;
    std::vector<std::vector<uint8_t>> rows; // the module's
};

bool loadable(int32_t width, int32_t height)
{
    return width > 0 && height > 0 && static_cast<int64_t>(width) * height <= kMostLoadedPixels;
}

Outcome moduleOutcome(const std::string &bytes)
{
    Outcome outcome;
    int32_t handle = memkernel::openBytes(bytes, 0, kPath);
    FileInfo info{};
    InfoRequest request{};
    request.fileHandle = handle;
    request.fileInfo = &info;
    outcome.infoStatus = fltInfo(&request);
    hostClose(handle);
    if (outcome.infoStatus != FLT_SUCCESS)
        return outcome;
    outcome.width = info.width;
    outcome.height = info.height;

    handle = hostOpen(kPath, HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    XbmHeader header{};
    if (xbmReadHeader(handle, &header) == FLT_SUCCESS) {
        outcome.elementBits = header.elementType == 0 ? 16 : 8;
        outcome.dataOffset = static_cast<uint64_t>(header.dataOffset);
    }
    hostClose(handle);

    if (loadable(info.width, info.height)) {
        loadtest::LoadHarness load(kPath, info.width, info.height);
        outcome.loaded = true;
        outcome.loadStatus = load.run();
        outcome.rows = load.rows();
    }
    return outcome;
}

// Where offset of a file stands in the text --lenient hands the module,
// renamed as scan says.
uint64_t inMendedText(const XbmTextScan &scan, uint64_t offset)
{
    uint64_t moved = offset;
    for (const TextEdit &edit : scan.lenient.renames) {
        if (edit.offset < offset)
            moved += edit.text.size() - edit.length;
    }
    return moved;
}

std::unique_ptr<FILE, int (*)(FILE *)> openText(std::string &bytes)
{
    std::unique_ptr<FILE, int (*)(FILE *)> file(fmemopen(bytes.data(), bytes.size(), "r"), std::fclose);
    if (file == nullptr)
        throw std::runtime_error("fmemopen failed");
    return file;
}

Outcome toolOutcome(std::string bytes, bool lenient = false)
{
    Outcome outcome;
    const auto open = [&bytes] {
        return std::unique_ptr<FILE, int (*)(FILE *)>(fmemopen(bytes.data(), bytes.size(), "r"), std::fclose);
    };
    auto file = open();
    if (file == nullptr)
        throw std::runtime_error("fmemopen failed");
    if (opensLikeDxf(file.get())) {
        outcome.infoStatus = FLT_ERR_NOT_THIS_FORMAT;
        return outcome;
    }
    const XbmTextScan header = scanXbmText(file.get(), false, lenient);
    outcome.infoStatus = header.status;
    if (header.status != FLT_SUCCESS)
        return outcome;
    outcome.width = header.width.value;
    outcome.height = header.height.value;
    outcome.elementBits = header.elementBits;
    outcome.dataOffset = inMendedText(header, header.dataOffset);
    if (loadable(outcome.width, outcome.height)) {
        file = open();
        outcome.loaded = true;
        outcome.loadStatus = scanXbmText(file.get(), true, lenient).status;
    }
    return outcome;
}

std::string printable(const std::string &bytes)
{
    std::string text;
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        }
    }
    return text;
}

// What a run of texts came to, so that a test can see it met every kind.
struct Tally {
    int loaded = 0;
    int failedLoads = 0;
    int badContent = 0;
    int notThisFormat = 0;

    void count(const Outcome &outcome)
    {
        loaded += outcome.loaded && outcome.loadStatus == FLT_SUCCESS;
        failedLoads += outcome.loaded && outcome.loadStatus != FLT_SUCCESS;
        badContent += outcome.infoStatus == FLT_ERR_BAD_CONTENT;
        notThisFormat += outcome.infoStatus == FLT_ERR_NOT_THIS_FORMAT;
    }
};

// Checks one text; true when the readers agree.
bool agree(const std::string &bytes, Tally *tally = nullptr)
{
    // fmemopen needs at least one byte; the empty file has its own tests.
    if (bytes.empty())
        return true;
    const Outcome module = moduleOutcome(bytes);
    if (tally != nullptr)
        tally->count(module);
    const Outcome tool = toolOutcome(bytes);
    EXPECT_EQ(tool.infoStatus, module.infoStatus) << printable(bytes);
    EXPECT_EQ(tool.width, module.width) << printable(bytes);
    EXPECT_EQ(tool.height, module.height) << printable(bytes);
    EXPECT_EQ(tool.elementBits, module.elementBits) << printable(bytes);
    EXPECT_EQ(tool.dataOffset, module.dataOffset) << printable(bytes);
    EXPECT_EQ(tool.loaded, module.loaded) << printable(bytes);
    EXPECT_EQ(tool.loadStatus, module.loadStatus) << printable(bytes);
    return tool.infoStatus == module.infoStatus && tool.width == module.width &&
           tool.height == module.height && tool.elementBits == module.elementBits &&
           tool.dataOffset == module.dataOffset && tool.loadStatus == module.loadStatus;
}

std::vector<std::string> goodTexts()
{
    std::vector<std::string> texts;
    const std::filesystem::path folder = std::filesystem::path(XBM_SOURCE_DIR) / "tests/data/good";
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".xbm")
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        texts.push_back(bytes.str());
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

TEST(TextAgreement, GoodFilesAndEveryPrefix)
{
    const std::vector<std::string> texts = goodTexts();
    ASSERT_GE(texts.size(), 6u);
    for (const std::string &text : texts) {
        const Outcome whole = moduleOutcome(text);
        EXPECT_EQ(whole.infoStatus, FLT_SUCCESS);
        EXPECT_EQ(whole.loadStatus, FLT_SUCCESS);
        for (size_t length = 1; length <= text.size(); ++length) {
            if (!agree(text.substr(0, length)))
                return;
        }
    }
}

// Bytes that the readers treat each in their own way.
const char kTellingBytes[] = {'\0', '\t', '\n', '\v', '\f', '\r', ' ',    ',',    '{',    '}',   '_',
                              '#',  '0',  'x',  '7',  'f',  '-',  '\x7f', '\x80', '\xc3', '\xff'};

std::string mutate(std::string text, std::mt19937 &random)
{
    auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    const size_t edits = 1 + pick(4);
    for (size_t e = 0; e < edits; ++e) {
        const size_t at = text.empty() ? 0 : pick(text.size() + 1);
        switch (pick(8)) {
        case 0:
        case 1:
            if (at < text.size())
                text[at] = kTellingBytes[pick(sizeof kTellingBytes)];
            break;
        case 2:
            text.insert(at, 1, kTellingBytes[pick(sizeof kTellingBytes)]);
            break;
        case 3:
            // Runs about the 255-byte read.
            text.insert(at, std::string(250 + pick(10), " x\n\t,"[pick(5)]));
            break;
        case 4:
            text.erase(at, pick(40));
            break;
        case 5:
            text.insert(at, text.substr(at, pick(60)));
            break;
        case 6:
            text.insert(at, "\n#define " + std::string(pick(2) ? "m" : "") + "_" +
                                (pick(2) ? "width " : "height ") + std::to_string(pick(3)) + "\n");
            break;
        default:
            text.resize(at);
            break;
        }
    }
    return text;
}

TEST(TextAgreement, DamagedGoodFiles)
{
    const std::vector<std::string> texts = goodTexts();
    std::mt19937 random(20260112);
    Tally tally;
    for (int i = 0; i < 6000; ++i) {
        if (!agree(mutate(texts[static_cast<size_t>(i) % texts.size()], random), &tally))
            return;
    }
    EXPECT_GT(tally.loaded, 500);
    EXPECT_GT(tally.failedLoads, 1000);
    EXPECT_GT(tally.badContent, 800);
    EXPECT_GT(tally.notThisFormat, 200);
}

// Headers put together from the pieces the header reader looks at, with
// data that mixes values, words, line ends and long runs.
std::string generatedText(std::mt19937 &random)
{
    auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    static const char *const kNames[] = {"img", "a_b", "", "short", "charm", "x"};
    static const char *const kSuffixes[] = {"width", "height", "WIDTH", "x_hot", "height", "width"};
    static const char *const kValues[] = {"8",   "16",  "0",  "-3",          "0x10",
                                          "020", "abc", "0x", "99999999999", "3"};
    static const char *const kTypes[] = {"static char", "static unsigned short", "static int", "char short",
                                         "static",      "unsigned char"};
    const std::string name = kNames[pick(6)];
    std::string text = pick(4) == 0 ? "/* a comment */\n" : "";
    for (size_t d = 0, defines = 1 + pick(4); d < defines; ++d) {
        text += std::string(pick(3) == 0 ? "  " : "") + "#define " +
                (pick(6) == 0 ? kNames[pick(6)] : name.c_str()) + "_" + kSuffixes[pick(6)] +
                (pick(5) == 0 ? "\t" : " ") + kValues[pick(10)] + "\n";
    }
    text += std::string(kTypes[pick(6)]) + " " + name + "_bits[] =" + (pick(4) == 0 ? "\n\n" : " ") + "{";
    for (size_t v = 0, values = pick(40); v < values; ++v) {
        const size_t kind = pick(30);
        if (kind < 18)
            text += " 0x" + std::to_string(10 + pick(89)) + ",";
        else if (kind < 20)
            text += " 0x1f";
        else if (kind < 22)
            text += "\n";
        else if (kind < 23)
            text += "\r\n";
        else if (kind < 24)
            text += " word,";
        else if (kind < 25)
            text += " };";
        else if (kind < 26)
            text += std::string(255 + pick(3) - 1, pick(2) ? ' ' : 'x');
        else if (kind < 27)
            text += std::string(254, '\n');
        else if (kind < 28)
            text += "\t-7,";
        else
            text += " 1,";
    }
    return text + (pick(3) ? "\n};\n" : "");
}

TEST(TextAgreement, GeneratedTexts)
{
    std::mt19937 random(12);
    Tally tally;
    for (int i = 0; i < 20000; ++i) {
        if (!agree(generatedText(random), &tally))
            return;
    }
    EXPECT_GT(tally.loaded, 100);
    EXPECT_GT(tally.failedLoads, 300);
    EXPECT_GT(tally.badContent, 2500);
    EXPECT_GT(tally.notThisFormat, 6000);
}

// What --lenient hands the module for bytes (lenient/xbm_reading.cpp):
// they themselves when its reading lets nothing pass.
std::string mendedText(std::string bytes, bool &mended)
{
    const std::unique_ptr<FILE, int (*)(FILE *)> file(fmemopen(bytes.data(), bytes.size(), "r"), std::fclose);
    const XbmTextScan header = scanXbmText(file.get(), false, true);
    const XbmTextScan scan =
        loadable(header.width.value, header.height.value) ? scanXbmText(file.get(), true, true) : header;
    mended = scan.lenient.any();
    if (!mended)
        return bytes;
    MendedText text(scan);
    std::string out;
    text.pass(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), out);
    return out;
}

// Values on lines longer than one read, for rows of one or two values:
// each row after the first starts inside a line the module cut at a
// comma, and reads from there bytes the line before did not hold. After
// the values, within a read or so: a byte outside ASCII, in a comment or
// not, a line end, or the array's end.
std::string longLineText(std::mt19937 &random)
{
    auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    const int32_t width = pick(2) ? 8 : 16;
    const int32_t height = 1 + static_cast<int32_t>(pick(200));
    std::string text = "#define l_width " + std::to_string(width) + "\n#define l_height " +
                       std::to_string(height) + "\nstatic char l_bits[] = {";
    for (int32_t v = 0; v < height * width / 8; ++v)
        text += pick(6) == 0 ? " 0x1," : pick(2) ? "0x00," : "  7,";
    text += std::string(pick(300), pick(2) ? ' ' : ',');
    static const char *const kTails[] = {"\xc3\xa9", "/* \xc3\xa9 */", "\n", "};\n", "\x7f"};
    return text + kTails[pick(5)] + std::string(pick(3), ' ') + "0x02 };\n";
}

TEST(TextAgreement, LinesLongerThanARead)
{
    std::mt19937 random(255);
    Tally tally;
    int mendedAndRead = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string text = longLineText(random);
        if (!agree(text, &tally))
            return;
        bool mended = false;
        const Outcome module = moduleOutcome(mendedText(text, mended));
        const Outcome tool = toolOutcome(text, true);
        ASSERT_EQ(tool.infoStatus, module.infoStatus) << printable(text);
        ASSERT_EQ(tool.loadStatus, module.loadStatus) << printable(text);
        mendedAndRead += mended && module.loaded && module.loadStatus == FLT_SUCCESS;
    }
    EXPECT_GT(tally.loaded, 500);
    EXPECT_GT(tally.failedLoads, 500);
    EXPECT_GT(mendedAndRead, 200);
}

// Generated texts, some with the array under another name and comments
// holding bytes outside printable ASCII.
std::string lenientText(std::mt19937 &random)
{
    std::string text = generatedText(random);
    if (random() % 2 == 0) {
        const size_t bits = text.find("_bits[]");
        if (bits != std::string::npos)
            text.replace(bits, 5, random() % 2 ? "_mask_xpm" : "r_bits");
    }
    static const char *const kComments[] = {"/* caf\xc3\xa9 */", "// \xe2\x80\x94\n", "/*\n \xff\x01 */",
                                            "/* \x80", "\xc3\xa9"};
    for (int n = static_cast<int>(random() % 3); n > 0; --n) {
        const size_t at = static_cast<size_t>(random() % (text.size() + 1));
        text.insert(at, kComments[random() % 5]);
    }
    return text;
}

TEST(TextAgreement, LenientReadingIsTheModulesReadingOfTheMendedText)
{
    std::mt19937 random(23);
    int mendedAndRead = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = lenientText(random);
        if (text.empty())
            continue;
        bool mended = false;
        const std::string handed = mendedText(text, mended);
        if (mended) {
            const Outcome original = moduleOutcome(text);
            ASSERT_FALSE(original.infoStatus == FLT_SUCCESS &&
                         (!original.loaded || original.loadStatus == FLT_SUCCESS))
                << "mended what the module reads: " << printable(text);
        }
        const Outcome module = moduleOutcome(handed);
        const Outcome tool = toolOutcome(text, true);
        ASSERT_EQ(tool.infoStatus, module.infoStatus) << printable(text);
        ASSERT_EQ(tool.width, module.width) << printable(text);
        ASSERT_EQ(tool.height, module.height) << printable(text);
        ASSERT_EQ(tool.elementBits, module.elementBits) << printable(text);
        ASSERT_EQ(tool.dataOffset, module.dataOffset) << printable(text);
        ASSERT_EQ(tool.loadStatus, module.loadStatus) << printable(text);
        mendedAndRead +=
            mended && module.infoStatus == FLT_SUCCESS && module.loaded && module.loadStatus == FLT_SUCCESS;
    }
    EXPECT_GT(mendedAndRead, 50);
}

// The text mended for its comments alone, renaming nothing.
std::string commentsMended(const std::string &bytes, const XbmTextScan &scan)
{
    XbmTextScan comments = scan;
    comments.lenient.renames.clear();
    MendedText text(comments);
    std::string out;
    text.pass(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), out);
    return out;
}

// Texts whose image name holds what the module's header reader reacts to
// ('{', "#define", a comma, a comment's opening), the array under another
// name, now and then the hot spot's #define naming the image, the sizes
// defined again after the array, the mended text's plain name on a line
// between, a byte outside ASCII in a comment.
std::string hazardText(std::mt19937 &random)
{
    auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    static const char *const kNames[] = {"a{", "a#define", "a,b",    "x/*y", "}",
                                         "a",  "lenient",  "ab{c_d", "p_x",  "an_image_named_at_length"};
    static const char *const kArrays[] = {"x_bits", "other_bits", "lenient_bits", "mask", "lenient_x_bits"};
    const std::string name = kNames[pick(10)];
    const int32_t width = 1 + static_cast<int32_t>(pick(20));
    const int32_t height = 1 + static_cast<int32_t>(pick(3));
    const bool shorts = pick(4) == 0;
    std::string text = pick(4) == 0 ? "#define " + name + "_x_hot 1\n#define " + name + "_y_hot 0\n" : "";
    // Lines of about 255 characters, which a longer name would make too
    // long for one read.
    const auto padding = [&] { return pick(5) == 0 ? std::string(225 + pick(30), ' ') : std::string(); };
    text += "#define " + name + "_width " + std::to_string(width) + padding() + "\n#define " + name +
            "_height " + std::to_string(height) + "\n";
    if (pick(6) == 0)
        text += pick(2) ? "/* lenient_bits */\n" : "/* lenient_x_bits */\n";
    text += std::string("static ") + (shorts ? "short " : "char ") + kArrays[pick(5)] + "[] = {" + padding() +
            (pick(2) ? "\n" : " ");
    const int32_t rowBytes = (width + 7) / 8;
    const int32_t perRow = shorts ? (rowBytes + 1) / 2 : rowBytes;
    const int32_t values = perRow * height - (pick(5) == 0 ? 1 : 0);
    for (int32_t v = 0; v < values; ++v) {
        char value[16];
        std::snprintf(value, sizeof value, shorts ? "0x%04x" : "0x%02x",
                      static_cast<unsigned>(random() % (shorts ? 0x10000 : 0x100)));
        text += value;
        if (v + 1 < values)
            text += pick(8) == 0 ? ",\n" : ", ";
    }
    text += " };\n";
    if (pick(3) == 0)
        text += "#define " + name + "_height " + std::to_string(1 + pick(3)) + "\n";
    if (pick(4) == 0)
        text += "#define " + name + "_width 0\n";
    if (pick(5) == 0)
        text.insert(pick(text.size() + 1), "/* caf\xc3\xa9 */");
    return text;
}

TEST(TextAgreement, NamesThatHoldAnythingChangeNothingTheModuleReads)
{
    std::mt19937 random(29);
    int read = 0;
    int oddNames = 0;
    int hotSpots = 0;
    for (int i = 0; i < 6000; ++i) {
        std::string text = hazardText(random);
        bool mended = false;
        std::string handed = mendedText(text, mended);
        const Outcome module = moduleOutcome(handed);
        const Outcome tool = toolOutcome(text, true);
        ASSERT_EQ(tool.infoStatus, module.infoStatus) << printable(text);
        ASSERT_EQ(tool.width, module.width) << printable(text);
        ASSERT_EQ(tool.height, module.height) << printable(text);
        ASSERT_EQ(tool.elementBits, module.elementBits) << printable(text);
        ASSERT_EQ(tool.dataOffset, module.dataOffset) << printable(text);
        ASSERT_EQ(tool.loadStatus, module.loadStatus) << printable(text);
        if (!mended || !module.loaded || module.loadStatus != FLT_SUCCESS)
            continue;
        // The rows are those that the values after the brace of the array
        // the lenient reading took give, in its sizes.
        const auto file = openText(text);
        const XbmTextScan scan = scanXbmText(file.get(), true, true);
        const std::string plainly = "#define t_width " + std::to_string(scan.width.value) +
                                    "\n#define t_height " + std::to_string(scan.height.value) + "\nstatic " +
                                    (scan.elementBits == 16 ? "short" : "char") + " t_bits[] = {" +
                                    commentsMended(text, scan).substr(scan.dataOffset);
        const Outcome reference = moduleOutcome(plainly);
        ASSERT_EQ(reference.loadStatus, FLT_SUCCESS) << printable(plainly);
        ASSERT_EQ(module.rows, reference.rows) << printable(text);
        ++read;
        oddNames += scan.lenient.arrayRenamed && scan.name.find_first_of("{#,/}") != std::string::npos;
        // The hot spot libX11 reads in the mended text is the file's.
        const auto handedFile = openText(handed);
        const XbmTextScan handedScan = scanXbmText(handedFile.get(), false);
        const HotSpot before = readHotSpot(file.get(), scan.arrayOffset);
        const HotSpot after = readHotSpot(handedFile.get(), handedScan.arrayOffset);
        EXPECT_EQ(after.x, before.x) << printable(text);
        EXPECT_EQ(after.y, before.y) << printable(text);
        hotSpots += before.defined();
    }
    EXPECT_GT(read, 1500);
    EXPECT_GT(oddNames, 500);
    EXPECT_GT(hotSpots, 200);
}

// A line the module cuts at a comma looks past the cut: the bytes it
// looked at there are noted once, also when the lenient reading goes back
// to the array that the next line declares.
TEST(TextAgreement, CommentBytesAreNotedOnce)
{
    // The comment's line is cut after its commas; the next line starts
    // there and holds the bytes the cut line looked at.
    std::string text = "#define c_width 8\n#define c_height 1\n/* " + std::string(200, ',') +
                       std::string(40, 'x') + "\xc3\xa9 */ static char other[] = { 0x01 };\n";
    const auto file = openText(text);
    const XbmTextScan scan = scanXbmText(file.get(), true, true);
    EXPECT_EQ(scan.stop, TextStop::None);
    EXPECT_TRUE(scan.lenient.arrayRenamed);
    const uint64_t first = text.find('\xc3');
    EXPECT_EQ(scan.lenient.commentBytes, (std::vector<uint64_t>{first, first + 1}));
    EXPECT_EQ(scan.lenient.commentByteCount, 2u);
}

std::string placeText(const TextPlace &place)
{
    return std::to_string(place.line) + ":" + std::to_string(place.column);
}

// Everything a reading found, in words, so that two readings compare.
std::string summary(const XbmTextScan &s)
{
    std::ostringstream o;
    const auto size = [&o](const SizeDefine &d) {
        o << d.seen << ',' << d.offset << ',' << placeText(d.place) << ',' << d.value << ',' << d.isNumber
          << ',' << d.valueText << "; ";
    };
    o << static_cast<int>(s.stop) << ' ' << s.status << ' ' << s.stopOffset << ' ' << placeText(s.stopPlace)
      << ' ' << placeText(s.endPlace) << ' ' << static_cast<int>(s.badByte) << ' ' << s.runTextOffset << ' '
      << placeText(s.runTextPlace) << ' ' << placeText(s.runEndPlace) << ' ' << s.runHasLineEnds << " | "
      << s.named << ' ' << s.name << ' ' << s.nameDefine << ' ' << s.nameOffset << ' '
      << placeText(s.namePlace) << " | ";
    size(s.width);
    size(s.height);
    o << s.arrayDeclared << ' ' << s.arrayOffset << ' ' << placeText(s.arrayPlace) << ' ' << s.elementBits
      << ' ' << s.dataOffset << " | " << s.inData << ' ' << s.valuesRead << ' ' << s.valuesNeeded << " | ";
    const LenientFinds &f = s.lenient;
    o << f.arrayRenamed << ' ' << f.arrayName << ' ' << f.arrayNameOffset << ' '
      << placeText(f.arrayNamePlace);
    for (const TextEdit &edit : f.renames)
        o << " [" << edit.offset << ',' << edit.length << ',' << edit.text << ']';
    for (size_t i = 0; i < f.commentBytes.size(); ++i)
        o << ' ' << f.commentBytes[i] << '@' << placeText(f.commentBytePlaces[i]);
    o << " of " << f.commentByteCount;
    return printable(o.str());
}

TEST(TextAgreement, BothReadingsInOnePassAreTheReadingsApart)
{
    std::mt19937 random(74);
    int differ = 0;
    for (int i = 0; i < 9000; ++i) {
        std::string text = i % 4 == 0   ? generatedText(random)
                           : i % 4 == 1 ? lenientText(random)
                           : i % 4 == 2 ? hazardText(random)
                                        : longLineText(random);
        if (text.empty())
            continue;
        for (const bool rows : {false, true}) {
            const auto file = openText(text);
            const XbmTextScan plain = scanXbmText(file.get(), rows);
            const XbmTextScan lenient = scanXbmText(file.get(), rows, true);
            const XbmTextReadings both = scanXbmTextBothWays(file.get(), rows);
            ASSERT_EQ(summary(both.plain), summary(plain)) << printable(text);
            ASSERT_EQ(summary(both.lenient), summary(lenient)) << printable(text);
            differ += rows && summary(plain) != summary(lenient);
        }
    }
    EXPECT_GT(differ, 1000);
}

// More text than the reading's window holds: a header, then lines of
// values ending in LF, CR LF or a lone CR, and at the end a byte outside
// ASCII in a comment or out of one, a run of 300 characters, or nothing.
// The array is now and then under another name, so that a lenient reading
// goes back to it from the file's end.
std::string longText(std::mt19937 &random)
{
    auto pick = [&random](size_t n) { return static_cast<size_t>(random() % n); };
    static const char *const kEnds[] = {"\n", "\r\n", "\r"};
    std::string text = "/* long */\r\n#define l_width 64\r#define l_height 4000\n";
    text += pick(3) == 0 ? "static char other[] = {\n" : "static char l_bits[] = {\n";
    const size_t length = 70000 + pick(140000);
    while (text.size() < length) {
        for (int v = 0; v < 8; ++v)
            text += " 0x" + std::to_string(10 + pick(89)) + ",";
        if (pick(20) == 0)
            text += " /* \xc3\xa9 */";
        text += kEnds[pick(3)];
        if (pick(30) == 0)
            text += kEnds[pick(3)];
    }
    switch (pick(4)) {
    case 0:
        text.insert(text.size() - pick(2000), 1, '\x01');
        break;
    case 1:
        text += std::string(300, 'x');
        break;
    case 2:
        text += "/* \xe2\x80\x94 */\n 0x01,";
        break;
    default:
        break;
    }
    return text;
}

// The places a reading gives against those that placesOf counts.
void expectPlaces(std::string &text, const XbmTextScan &scan)
{
    std::vector<uint64_t> offsets;
    std::vector<TextPlace> given;
    const auto add = [&](uint64_t offset, const TextPlace &place) {
        offsets.push_back(offset);
        given.push_back(place);
    };
    if (scan.stop == TextStop::BadByte)
        add(scan.stopOffset, scan.stopPlace);
    if (scan.stop == TextStop::LongRun) {
        add(scan.stopOffset, scan.stopPlace);
        if (scan.runTextOffset >= 0)
            add(static_cast<uint64_t>(scan.runTextOffset), scan.runTextPlace);
        add(scan.stopOffset + 254, scan.runEndPlace);
    }
    if (scan.stop == TextStop::EndOfFile && scan.stopOffset > 0)
        add(scan.stopOffset - 1, scan.endPlace);
    if (scan.named)
        add(scan.nameOffset, scan.namePlace);
    for (const SizeDefine *size : {&scan.width, &scan.height}) {
        if (size->seen)
            add(size->offset, size->place);
    }
    if (scan.arrayDeclared)
        add(scan.arrayOffset, scan.arrayPlace);
    if (scan.lenient.arrayRenamed)
        add(scan.lenient.arrayNameOffset, scan.lenient.arrayNamePlace);
    for (size_t i = 0; i < scan.lenient.commentBytes.size(); ++i)
        add(scan.lenient.commentBytes[i], scan.lenient.commentBytePlaces[i]);
    const auto file = openText(text);
    const std::vector<TextPlace> counted = placesOf(file.get(), offsets);
    for (size_t i = 0; i < offsets.size(); ++i) {
        EXPECT_EQ(placeText(given[i]), placeText(counted[i]))
            << "offset " << offsets[i] << " of " << printable(text.substr(0, 400));
    }
}

TEST(TextAgreement, PlacesAreTheLinesAndColumnsOfTheText)
{
    std::mt19937 random(3);
    int stops[4] = {};
    for (int i = 0; i < 60; ++i) {
        std::string text = longText(random);
        for (const bool lenient : {false, true}) {
            const auto file = openText(text);
            const XbmTextScan scan = scanXbmText(file.get(), true, lenient);
            expectPlaces(text, scan);
            stops[0] += scan.stop == TextStop::BadByte;
            stops[1] += scan.stop == TextStop::LongRun;
            stops[2] += scan.stop == TextStop::EndOfFile && scan.inData;
            stops[3] += lenient && scan.lenient.commentByteCount > kNotedCommentBytes / 10;
        }
    }
    for (const int count : stops)
        EXPECT_GT(count, 3);
    for (int i = 0; i < 4000; ++i) {
        std::string text = i % 2 == 0 ? generatedText(random) : lenientText(random);
        if (text.empty())
            continue;
        const auto file = openText(text);
        expectPlaces(text, scanXbmText(file.get(), true, i % 4 == 1));
    }
}

} // namespace
