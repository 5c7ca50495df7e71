// SPDX-License-Identifier: MIT
// The portable pieces of the Windows PNG reader against libpng, on Linux:
// the header it reads from the bytes (with the chunks before the image
// data, tests/data/png_chunks/), the image data CRCs it refuses, and the rows it makes when a decoder gives
// the samples of a keyed (tRNS) grey or RGB image without alpha.
#include <gtest/gtest.h>
#include <png.h>

#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "xbmhost/picture/halftone.h"
#include "xbmhost/picture/luminance.h"
#include "images/png_header.h"
#include "images/sample_rows.h"
#include "png_header_answer.h"
#include "png_manifest.h"

namespace {

const std::string kDir = XBMTOOL_PNG_FIXTURES;

// libpng's reading of a file in memory, whose frames hold no C++ objects.
struct MemoryRead {
    const std::string *bytes;
    size_t at;
};

extern "C" void readFromMemory(png_structp png, png_bytep into, size_t length)
{
    auto *read = static_cast<MemoryRead *>(png_get_io_ptr(png));
    if (read->bytes->size() - read->at < length)
        png_error(png, "the file ends");
    std::memcpy(into, read->bytes->data() + read->at, length);
    read->at += length;
}

// libpng's messages are its own business here: only whether it reads counts.
extern "C" void quietError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

extern "C" void quietWarning(png_structp, png_const_charp) {}

png_structp quietReader()
{
    return png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
}

struct LibpngHeader {
    bool read = false;
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    bool hasKey = false;
    png_color_16 key{};
};

bool readInfoGuarded(png_structp png, png_infop info, LibpngHeader *out)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(png, info);
    png_get_IHDR(png, info, &out->width, &out->height, &out->depth, &out->colourType, &out->interlace,
                 nullptr, nullptr);
    png_color_16p key = nullptr;
    if (png_get_tRNS(png, info, nullptr, nullptr, &key) != 0 && key != nullptr &&
        (out->colourType == PNG_COLOR_TYPE_GRAY || out->colourType == PNG_COLOR_TYPE_RGB)) {
        out->hasKey = true;
        out->key = *key;
    }
    return true;
}

LibpngHeader libpngHeader(const std::string &bytes)
{
    LibpngHeader header;
    png_structp png = quietReader();
    png_infop info = png_create_info_struct(png);
    MemoryRead read{&bytes, 0};
    png_set_read_fn(png, &read, readFromMemory);
    header.read = readInfoGuarded(png, info, &header);
    png_destroy_read_struct(&png, &info, nullptr);
    return header;
}

void expectSameHeader(const std::string &label, const std::string &bytes)
{
    const LibpngHeader want = libpngHeader(bytes);
    PngHeader got;
    std::string problem;
    const bool read =
        readPngHeader(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), got, problem);
    ASSERT_EQ(read, want.read) << label << ": " << problem;
    if (!read) {
        EXPECT_FALSE(problem.empty()) << label;
        return;
    }
    EXPECT_EQ(got.width, want.width) << label;
    EXPECT_EQ(got.height, want.height) << label;
    EXPECT_EQ(got.bitDepth, want.depth) << label;
    EXPECT_EQ(got.colourType, want.colourType) << label;
    EXPECT_EQ(got.interlaced, want.interlace != PNG_INTERLACE_NONE) << label;
    EXPECT_EQ(got.hasKey, want.hasKey) << label;
    if (want.hasKey && want.colourType == PNG_COLOR_TYPE_GRAY) {
        EXPECT_EQ(got.key[0], want.key.gray) << label;
    } else if (want.hasKey) {
        EXPECT_EQ(got.key[0], want.key.red) << label;
        EXPECT_EQ(got.key[1], want.key.green) << label;
        EXPECT_EQ(got.key[2], want.key.blue) << label;
    }
}

TEST(PngHeader, ReadsEveryFixtureAsLibpngDoes)
{
    const std::vector<PngOutcome> fixtures = readManifest(kDir + "/manifest.txt");
    ASSERT_FALSE(fixtures.empty());
    for (const PngOutcome &f : fixtures)
        expectSameHeader(f.name, readWholeFile(kDir + "/" + f.name + ".png"));
}

// Each file that takes, drops, repeats or misplaces a chunk: the same
// header, palette and tRNS as png_read_info keeps, or refused where it
// refuses. What libpng says is asked of it here, not written down.
TEST(PngHeader, TakesTheChunksLibpngTakes)
{
    int files = 0;
    int refused = 0;
    for (const auto &file : std::filesystem::directory_iterator(XBM_PNG_CHUNK_CASES)) {
        if (file.path().extension() != ".png")
            continue;
        ++files;
        const std::string bytes = readWholeFile(file.path().string());
        const auto *data = reinterpret_cast<const uint8_t *>(bytes.data());
        const std::string want = libpngHeaderAnswer(data, bytes.size());
        const std::string got = headerReaderAnswer(data, bytes.size());
        EXPECT_PRED2(sameAnswer, got, want) << file.path().filename();
        refused += want.rfind("refused", 0) == 0 ? 1 : 0;
    }
    // The folder read, with cases of both kinds.
    EXPECT_GE(files, 70);
    EXPECT_GE(refused, 15);
    EXPECT_GE(files - refused, 40);
}

// Whether the Linux tool's reader (libpng, reading every row) and the
// Windows reader's CRC check refuse the bytes for a wrong image data CRC.
// The tool's size checks come before either reads the image data.
struct CrcVerdicts {
    bool sizeRefused = false;
    bool libpng = false;
    bool headerReader = false;
};

bool readsHeader(const std::string &bytes)
{
    PngHeader header;
    std::string problem;
    return readPngHeader(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), header, problem);
}

CrcVerdicts crcVerdicts(const std::string &bytes)
{
    CrcVerdicts verdicts;
    std::string copy = bytes;
    FILE *file = fmemopen(copy.data(), copy.size(), "rb");
    EXPECT_NE(file, nullptr);
    if (file == nullptr)
        return verdicts;
    Failure failure;
    const PngOutcome read =
        readThrough(openPngSource("case.png", file, ToneRule{}, failure), failure, copy.size());
    const std::string words = "IDAT: CRC error";
    verdicts.sizeRefused = read.kind == "size-refused";
    verdicts.libpng =
        read.kind == "refused" && read.failure.words.size() >= words.size() &&
        read.failure.words.compare(read.failure.words.size() - words.size(), words.size(), words) == 0;
    std::string problem;
    verdicts.headerReader =
        !imageDataCrcsRight(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), problem);
    if (verdicts.headerReader) {
        EXPECT_EQ(problem, words);
    }
    return verdicts;
}

// Every chunk case and fixture, and each fixture with the last byte of its
// first IDAT's CRC changed: the image data CRCs libpng refuses and no
// others, in its words.
TEST(PngHeader, RefusesTheImageDataCrcsLibpngRefuses)
{
    std::vector<std::pair<std::string, std::string>> cases;
    for (const auto &file : std::filesystem::directory_iterator(XBM_PNG_CHUNK_CASES)) {
        if (file.path().extension() == ".png")
            cases.emplace_back(file.path().filename().string(), readWholeFile(file.path().string()));
    }
    for (const PngOutcome &f : readManifest(kDir + "/manifest.txt")) {
        std::string bytes = readWholeFile(kDir + "/" + f.name + ".png");
        cases.emplace_back(f.name, bytes);
        const size_t idat = bytes.find("IDAT");
        if (idat == std::string::npos || idat < 4)
            continue;
        const auto *at = reinterpret_cast<const uint8_t *>(bytes.data()) + idat - 4;
        const size_t size = static_cast<size_t>(at[0]) << 24 | static_cast<size_t>(at[1]) << 16 |
                            static_cast<size_t>(at[2]) << 8 | at[3];
        if (idat + 4 + size + 4 > bytes.size())
            continue;
        bytes[idat + 4 + size + 3] = static_cast<char>(bytes[idat + 4 + size + 3] ^ 0x01);
        cases.emplace_back(f.name + " with a wrong IDAT CRC", bytes);
    }
    int refused = 0;
    int compared = 0;
    for (const auto &[name, bytes] : cases) {
        if (!readsHeader(bytes))
            continue;
        const CrcVerdicts verdicts = crcVerdicts(bytes);
        if (verdicts.sizeRefused)
            continue;
        ++compared;
        EXPECT_EQ(verdicts.headerReader, verdicts.libpng) << name;
        refused += verdicts.libpng ? 1 : 0;
    }
    EXPECT_GE(compared, 80);
    EXPECT_GE(refused, 20);
}

// A fixture with IHDR's byte at (offset into its data) set to value, and
// the CRC made right again unless told otherwise.
std::string withIhdrByte(size_t offset, uint8_t value, bool fixCrc = true)
{
    std::string bytes = readWholeFile(kDir + "/Rgb8.png");
    bytes[16 + offset] = static_cast<char>(value);
    if (fixCrc) {
        const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(bytes.data() + 12), 17);
        for (int i = 0; i < 4; ++i)
            bytes[29 + static_cast<size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
    }
    return bytes;
}

TEST(PngHeader, RefusesWhatLibpngRefuses)
{
    const std::string good = readWholeFile(kDir + "/Rgb8.png");
    const struct {
        const char *label;
        std::string bytes;
    } cases[] = {
        {"NoSignature", "\x89PNG\r\n\x1b\n" + good.substr(8)},
        {"OnlySignature", good.substr(0, 8)},
        {"IhdrCut", good.substr(0, 30)},
        {"IhdrCrcWrong", withIhdrByte(3, 11, false)},
        {"WidthZero", withIhdrByte(3, 0)},
        {"WidthAbove31Bits", withIhdrByte(0, 0x80)},
        {"DepthThree", withIhdrByte(8, 3)},
        {"RgbAtDepth4", withIhdrByte(8, 4)},
        {"ColourTypeFive", withIhdrByte(9, 5)},
        {"PaletteAtDepth16",
         [] {
             std::string b = withIhdrByte(9, 3);
             b[24] = 16;
             const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(b.data() + 12), 17);
             for (int i = 0; i < 4; ++i)
                 b[29 + static_cast<size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
             return b;
         }()},
        {"CompressionOne", withIhdrByte(10, 1)},
        {"FilterOne", withIhdrByte(11, 1)},
        {"InterlaceTwo", withIhdrByte(12, 2)},
        {"InterlaceOne", withIhdrByte(12, 1)},
    };
    for (const auto &c : cases)
        expectSameHeader(c.label, c.bytes);
}

// Samples as a decoder without tRNS support hands them over: grey of up to
// 8 bits widened to 8, 16-bit samples least significant byte first, no
// alpha.
bool readPlainRowsGuarded(png_structp png, png_infop info, std::vector<std::vector<uint8_t>> *rows)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_read_info(png, info);
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_swap(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    rows->assign(png_get_image_height(png, info), std::vector<uint8_t>(rowBytes));
    std::vector<png_bytep> pointers;
    for (auto &row : *rows)
        pointers.push_back(row.data());
    png_read_image(png, pointers.data());
    return true;
}

TEST(SampleRows, KeyAppliedToSamplesWithoutAlphaGivesLibpngsRows)
{
    int keyed = 0;
    for (const PngOutcome &f : readManifest(kDir + "/manifest.txt")) {
        const std::string bytes = readWholeFile(kDir + "/" + f.name + ".png");
        PngHeader header;
        std::string problem;
        if (f.kind != "rows" ||
            !readPngHeader(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), header, problem) ||
            !header.hasKey)
            continue;
        ++keyed;
        std::vector<std::vector<uint8_t>> samples;
        png_structp png = quietReader();
        png_infop info = png_create_info_struct(png);
        MemoryRead read{&bytes, 0};
        png_set_read_fn(png, &read, readFromMemory);
        const bool decoded = readPlainRowsGuarded(png, info, &samples);
        png_destroy_read_struct(&png, &info, nullptr);
        ASSERT_TRUE(decoded) << f.name;

        const int bits = header.bitDepth == 16 ? 16 : 8;
        SampleLayout layout{header.colourType == 2 ? 3 : 1, bits / 8};
        ColourKey key;
        ASSERT_TRUE(colourKeyFor(header, bits, key));
        std::string hex;
        std::vector<uint8_t> row(static_cast<size_t>((f.width + 7) / 8));
        std::vector<uint64_t> luminance(static_cast<size_t>(f.width));
        Halftoner threshold(ToneRule{}, f.width, kCompositeWhite);
        for (const auto &line : samples) {
            luminanceRow(line.data(), layout, f.width, &key, luminance.data());
            threshold.makeRow(luminance.data(), row.data());
            for (uint8_t byte : row) {
                char pair[3];
                std::snprintf(pair, sizeof pair, "%02x", byte);
                hex += pair;
            }
        }
        EXPECT_EQ(hex, f.rows) << f.name;
    }
    // Grey at 1, 2, 4, 8 and 16 bits, RGB at 8 and 16.
    EXPECT_EQ(keyed, 7);
}

} // namespace
