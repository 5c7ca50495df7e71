// SPDX-License-Identifier: MIT
// The hosts' own reading of XBM text (xbmhost/refusals/xbm_text.h) against the
// module's: on every prefix of the good files and on many damaged and
// generated texts, the status the tool's reading ends with is the status
// fltInfo and fltLoad return, and where both succeed the size and element
// size agree. The tool explains a failure only on such agreement, so this
// is what keeps its messages true. Its lenient reading of a text agrees in
// the same way with the module's reading of the text mended as --lenient
// mends it, and finds nothing to mend where the module reads the text.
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
#include "xbmhost/refusals/image_signatures.h"
#include "xbmhost/refusals/xbm_text.h"
#include "xbmhost/lenient/mended_text.h"

namespace {

// Loads run only for images up to this many pixels, in both readers.
constexpr int64_t kMostLoadedPixels = 1 << 16;
constexpr char kPath[] = "agree.xbm";

struct Outcome {
    int32_t infoStatus = 0;
    int32_t width = 0;
    int32_t height = 0;
    int elementBits = 0;
    bool loaded = false;
    int32_t loadStatus = 0;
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
    if (xbmReadHeader(handle, &header) == FLT_SUCCESS)
        outcome.elementBits = header.elementType == 0 ? 16 : 8;
    hostClose(handle);

    if (loadable(info.width, info.height)) {
        loadtest::LoadHarness load(kPath, info.width, info.height);
        outcome.loaded = true;
        outcome.loadStatus = load.run();
    }
    return outcome;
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
    EXPECT_EQ(tool.loaded, module.loaded) << printable(bytes);
    EXPECT_EQ(tool.loadStatus, module.loadStatus) << printable(bytes);
    return tool.infoStatus == module.infoStatus && tool.width == module.width &&
           tool.height == module.height && tool.elementBits == module.elementBits &&
           tool.loadStatus == module.loadStatus;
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
        ASSERT_EQ(tool.loadStatus, module.loadStatus) << printable(text);
        mendedAndRead +=
            mended && module.infoStatus == FLT_SUCCESS && module.loaded && module.loadStatus == FLT_SUCCESS;
    }
    EXPECT_GT(mendedAndRead, 50);
}

} // namespace
