// SPDX-License-Identifier: MIT
// The PNG fixtures of tests/hosts/xbmtool/images/png/ and their manifest: what the
// tool's libpng reader makes of each. Run with --write-fixtures DIR to make
// them again (the png_fixtures target); run as a test, it checks that the
// libpng reader still gives every line of the manifest, which the Windows
// reader is held against under Wine (wic_png_test.cpp).
//
// The pictures are those the tool's PNG tests use (tests/hosts/xbmtool: every colour
// type and depth, alpha, tRNS, palettes, interlace, the header-only files),
// with the cases where a reader could go wrong beside them: 16-bit samples
// next to mid-grey that 8 bits would decide the other way, gamma chunks
// that must not be applied, a tRNS key on every depth, indices beyond the
// palette.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "images/row_sink.h"
#include "png_files.h"
#include "png_manifest.h"

namespace {

// Pixels black in the pattern take the black samples; the others take the
// white ones, each list in turn, so that every variant is used.
using S = std::vector<std::vector<uint32_t>>;

struct Fixture {
    const char *label;
    int colourType;
    int bitDepth;
    bool interlaced;
    S blacks;
    S whites;
    std::vector<uint8_t> palette = {};
    std::vector<uint8_t> paletteAlpha = {};
    std::vector<uint16_t> transparent = {};
    int width = 10;
    int height = 3;
    uint32_t gamma = 0;  // gAMA's value, 0 for none
    int keptColours = 0; // the palette entries left in the file, 0 for all
};

// Those of tests/hosts/xbmtool/encode_test.cpp first, then the harder ones.
const std::vector<Fixture> &fixtures()
{
    static const std::vector<Fixture> all = {
        {"Grey1", PNG_COLOR_TYPE_GRAY, 1, false, S{{0}}, S{{1}}},
        {"Grey2", PNG_COLOR_TYPE_GRAY, 2, false, S{{0}, {1}}, S{{2}, {3}}},
        {"Grey4", PNG_COLOR_TYPE_GRAY, 4, false, S{{7}}, S{{8}}},
        {"Grey8", PNG_COLOR_TYPE_GRAY, 8, false, S{{0}, {127}}, S{{128}, {255}}},
        {"Grey16", PNG_COLOR_TYPE_GRAY, 16, false, S{{32767}, {0}}, S{{32768}, {65535}}},
        {"Grey8Transparent", PNG_COLOR_TYPE_GRAY, 8, false, S{{127}}, S{{0}, {255}}, {}, {}, {0}},
        {"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, S{{0, 255}, {0, 200}, {127, 255}},
         S{{0, 0}, {0, 100}, {255, 255}, {128, 255}}},
        {"GreyAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, S{{0, 65535}, {32767, 65535}},
         S{{0, 0}, {32768, 65535}}},
        {"Rgb8", PNG_COLOR_TYPE_RGB, 8, false, S{{10, 20, 30}, {200, 0, 0}, {0, 0, 255}, {127, 127, 127}},
         S{{255, 255, 0}, {0, 255, 0}, {128, 128, 128}}},
        {"Rgb16", PNG_COLOR_TYPE_RGB, 16, false, S{{0, 0, 65535}, {32767, 32767, 32767}},
         S{{32768, 32768, 32768}, {65535, 65535, 65535}}},
        {"Rgb8Transparent",
         PNG_COLOR_TYPE_RGB,
         8,
         false,
         S{{0, 0, 0}},
         S{{1, 2, 3}, {255, 255, 255}},
         {},
         {},
         {1, 2, 3}},
        {"Rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, S{{0, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 0, 200}},
         S{{0, 0, 0, 0}, {0, 0, 0, 100}, {255, 255, 255, 255}}},
        {"Rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, S{{0, 0, 0, 65535}},
         S{{0, 0, 0, 0}, {65535, 65535, 65535, 65535}}},
        {"Palette8",
         PNG_COLOR_TYPE_PALETTE,
         8,
         false,
         S{{0}, {2}, {5}},
         S{{1}, {3}, {4}},
         {0, 0, 0, 255, 255, 255, 127, 127, 127, 128, 128, 128, 0, 0, 0, 0, 0, 0},
         {255, 255, 255, 255, 0, 200}},
        {"Palette2",
         PNG_COLOR_TYPE_PALETTE,
         2,
         false,
         S{{0}, {2}},
         S{{1}, {3}},
         {0, 0, 0, 255, 255, 255, 100, 100, 100, 200, 200, 200}},
        {"Palette1WhiteFirst", PNG_COLOR_TYPE_PALETTE, 1, false, S{{1}}, S{{0}}, {255, 255, 255, 0, 0, 0}},
        {"InterlacedRgb8",
         PNG_COLOR_TYPE_RGB,
         8,
         true,
         S{{0, 0, 0}, {100, 100, 100}},
         S{{255, 255, 255}, {200, 200, 200}},
         {},
         {},
         {},
         13,
         11},
        {"InterlacedGrey1Tiny", PNG_COLOR_TYPE_GRAY, 1, true, S{{0}}, S{{1}}, {}, {}, {}, 2, 3},
        {"InterlacedPalette4",
         PNG_COLOR_TYPE_PALETTE,
         4,
         true,
         S{{1}},
         S{{0}},
         {255, 255, 255, 0, 0, 0},
         {},
         {},
         9,
         17},
        // tests/hosts/xbmtool/pipes_test.cpp's picture: 8-bit grey, black 0, white 255.
        {"PipedGrey8", PNG_COLOR_TYPE_GRAY, 8, false, S{{0}}, S{{255}}},

        // 16 bits decide: read at 8 bits, each of these would flip.
        {"Rgb16NextToMidGrey", PNG_COLOR_TYPE_RGB, 16, false, S{{65535, 22441, 0}, {0, 0, 0}},
         S{{65535, 22442, 0}, {22442, 65535, 0}}},
        {"GreyAlpha16NextToMidGrey", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, S{{10000, 38668}},
         S{{10000, 38667}}},
        {"Rgba16NextToMidGrey", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, S{{10000, 10000, 10000, 38668}},
         S{{10000, 10000, 10000, 38667}, {65535, 22442, 0, 65535}}},
        {"Grey16Transparent", PNG_COLOR_TYPE_GRAY, 16, false, S{{1001}}, S{{1000}, {40000}}, {}, {}, {1000}},
        {"Rgb16Transparent",
         PNG_COLOR_TYPE_RGB,
         16,
         false,
         S{{1000, 2000, 3001}},
         S{{1000, 2000, 3000}, {65535, 65535, 0}},
         {},
         {},
         {1000, 2000, 3000}},
        // A key on a dark value makes it white: here every pixel, there some.
        {"Grey1Transparent", PNG_COLOR_TYPE_GRAY, 1, false, S{{0}}, S{{1}}, {}, {}, {0}},
        {"Grey2Transparent", PNG_COLOR_TYPE_GRAY, 2, false, S{{0}, {1}}, S{{2}, {3}}, {}, {}, {1}},
        {"Grey4Transparent", PNG_COLOR_TYPE_GRAY, 4, false, S{{3}, {7}}, S{{8}, {0}}, {}, {}, {0}},
        // Gamma chunks are not applied: 127 stays black and 128 white.
        {"Grey8Gamma1", PNG_COLOR_TYPE_GRAY, 8, false, S{{127}}, S{{128}}, {}, {}, {}, 10, 3, 100000},
        {"Rgb8Gamma",
         PNG_COLOR_TYPE_RGB,
         8,
         false,
         S{{127, 127, 127}},
         S{{128, 128, 128}},
         {},
         {},
         {},
         10,
         3,
         20000},
        {"Rgb16Gamma",
         PNG_COLOR_TYPE_RGB,
         16,
         false,
         S{{32767, 32767, 32767}},
         S{{32768, 32768, 32768}},
         {},
         {},
         {},
         10,
         3,
         100000},
        // tRNS shorter than the palette: the rest opaque.
        {"Palette8ShortTrns",
         PNG_COLOR_TYPE_PALETTE,
         8,
         false,
         S{{2}, {3}},
         S{{0}, {1}},
         {0, 0, 0, 10, 10, 10, 20, 20, 20, 30, 30, 30},
         {0, 100}},
        // Indices 2 and 3 have no palette entry: white.
        {"Palette2IndexBeyondPalette",
         PNG_COLOR_TYPE_PALETTE,
         2,
         false,
         S{{0}},
         S{{1}, {2}, {3}},
         {0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0},
         {},
         {},
         10,
         3,
         0,
         2},
        {"InterlacedRgba16",
         PNG_COLOR_TYPE_RGB_ALPHA,
         16,
         true,
         S{{0, 0, 0, 65535}, {10000, 10000, 10000, 38668}},
         S{{0, 0, 0, 0}, {10000, 10000, 10000, 38667}},
         {},
         {},
         {},
         19,
         13},
        {"InterlacedGreyAlpha8",
         PNG_COLOR_TYPE_GRAY_ALPHA,
         8,
         true,
         S{{0, 255}, {50, 180}},
         S{{0, 0}, {50, 90}},
         {},
         {},
         {},
         11,
         9},
        {"Palette8Wide",
         PNG_COLOR_TYPE_PALETTE,
         8,
         false,
         S{{0}, {2}},
         S{{1}, {3}},
         {0, 0, 0, 255, 255, 255, 90, 10, 200, 250, 200, 10},
         {},
         {},
         70,
         5},
    };
    return all;
}

// A chunk as it stands in the file: length, type, data, CRC.
std::string chunk(const char *type, const std::string &data)
{
    std::string out;
    const auto put32 = [&out](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>(v >> shift));
    };
    put32(static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    put32(static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef *>(typed.data()), static_cast<uInt>(typed.size()))));
    return out;
}

uint32_t get32(const std::string &bytes, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

// The file with a gAMA chunk after IHDR, and PLTE cut to its first
// keptColours entries (libpng writes no index beyond its palette).
std::string edited(const std::string &png, uint32_t gamma, int keptColours)
{
    std::string out = png.substr(0, 8);
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = get32(png, at);
        const std::string type = png.substr(at + 4, 4);
        if (type == "PLTE" && keptColours > 0)
            out += chunk("PLTE", png.substr(at + 8, static_cast<size_t>(keptColours) * 3));
        else
            out += png.substr(at, 12 + length);
        if (type == "IHDR" && gamma != 0) {
            std::string value;
            for (int shift = 24; shift >= 0; shift -= 8)
                value.push_back(static_cast<char>(gamma >> shift));
            out += chunk("gAMA", value);
        }
        at += 12 + length;
    }
    return out;
}

void writeBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void writeFixture(const std::string &path, const Fixture &f)
{
    PngPicture picture;
    picture.width = f.width;
    picture.height = f.height;
    picture.colourType = f.colourType;
    picture.bitDepth = f.bitDepth;
    picture.interlaced = f.interlaced;
    picture.palette = f.palette;
    picture.paletteAlpha = f.paletteAlpha;
    picture.transparentColour = f.transparent;
    size_t blacks = 0;
    size_t whites = 0;
    for (int y = 0; y < f.height; ++y) {
        std::vector<uint32_t> row;
        for (int x = 0; x < f.width; ++x) {
            const auto &pixel = fixturePatternBlack(x, y) ? f.blacks[blacks++ % f.blacks.size()]
                                                          : f.whites[whites++ % f.whites.size()];
            row.insert(row.end(), pixel.begin(), pixel.end());
        }
        picture.samples.push_back(row);
    }
    writePng(path, picture);
    if (f.gamma != 0 || f.keptColours != 0)
        writeBytes(path, edited(readWholeFile(path), f.gamma, f.keptColours));
}

// What the tool's own PNG writer makes, as encode's round trip reads it.
void writeThroughSink(const std::string &path, int width, int height)
{
    FILE *stream = std::fopen(path.c_str(), "wb");
    if (stream == nullptr)
        throw std::runtime_error("cannot create " + path);
    Failure failure;
    bool done = false;
    {
        std::unique_ptr<RowSink> sink = makePngSink(stream, path);
        done = sink->begin(width, height, failure);
        for (int y = 0; done && y < height; ++y) {
            const std::vector<uint8_t> row = fixturePatternRow(width, y);
            done = sink->writeRow(row.data(), failure);
        }
        done = done && sink->finish(failure);
    }
    std::fclose(stream);
    if (!done)
        throw std::runtime_error(failure.words);
}

struct HeaderOnly {
    const char *label;
    uint32_t width;
    uint32_t height;
    int bitDepth;
    int colourType;
};

// tests/hosts/xbmtool/encode_test.cpp's refusals.
const HeaderOnly kHeaderOnly[] = {
    {"HeaderOnlyTooLargeForXbm", 50000, 50000, 1, PNG_COLOR_TYPE_GRAY},
    {"HeaderOnlyDeclaresTooMuch", 20000, 20000, 1, PNG_COLOR_TYPE_GRAY},
    {"HeaderOnlyTruncated", 4, 4, 8, PNG_COLOR_TYPE_RGB},
};

std::vector<std::string> fixtureNames()
{
    std::vector<std::string> names;
    for (const Fixture &f : fixtures())
        names.push_back(f.label);
    names.push_back("WrittenByTheTool");
    // Written by the Windows writer under Wine (wic_png_test.cpp
    // --write-png), and kept as it came.
    names.push_back("WrittenOnWindows");
    for (const HeaderOnly &h : kHeaderOnly)
        names.push_back(h.label);
    return names;
}

PngOutcome readWithLibpng(const std::string &path)
{
    Failure failure;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        failure = Failure{path, "cannot open", 0};
        return readThrough(nullptr, failure, 0);
    }
    return readThrough(openPngSource(path, file, ToneRule{}, failure), failure, readWholeFile(path).size());
}

int writeFixtures(const std::string &dir)
{
    for (const Fixture &f : fixtures())
        writeFixture(dir + "/" + f.label + ".png", f);
    writeThroughSink(dir + "/WrittenByTheTool.png", 19, 7);
    for (const HeaderOnly &h : kHeaderOnly)
        writeBytes(dir + "/" + h.label + ".png", pngHeaderOnly(h.width, h.height, h.bitDepth, h.colourType));
    std::ofstream manifest(dir + "/manifest.txt");
    for (const std::string &name : fixtureNames()) {
        PngOutcome outcome = readWithLibpng(dir + "/" + name + ".png");
        outcome.name = name;
        manifest << manifestLine(outcome) << '\n';
    }
    return manifest ? 0 : 1;
}

const std::string kDir = XBMTOOL_PNG_FIXTURES;

TEST(LibpngRows, TheManifestNamesEveryFixture)
{
    std::vector<std::string> listed;
    for (const PngOutcome &o : readManifest(kDir + "/manifest.txt"))
        listed.push_back(o.name);
    EXPECT_EQ(listed, fixtureNames()) << "make them again: the png_fixtures target";
}

TEST(LibpngRows, ReadTheWindowsWritersPngAsTheLinuxWritersOne)
{
    std::string linuxRows, windowsRows;
    for (const PngOutcome &o : readManifest(kDir + "/manifest.txt")) {
        if (o.name == "WrittenByTheTool")
            linuxRows = o.rows;
        if (o.name == "WrittenOnWindows")
            windowsRows = o.rows;
    }
    EXPECT_FALSE(linuxRows.empty());
    EXPECT_EQ(windowsRows, linuxRows);
}

TEST(LibpngRows, GiveTheManifestsRows)
{
    const std::vector<PngOutcome> expected = readManifest(kDir + "/manifest.txt");
    ASSERT_FALSE(expected.empty());
    for (const PngOutcome &want : expected) {
        PngOutcome got = readWithLibpng(kDir + "/" + want.name + ".png");
        got.name = want.name;
        EXPECT_EQ(manifestLine(got), manifestLine(want)) << got.failure.words;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-fixtures") == 0)
        return writeFixtures(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
