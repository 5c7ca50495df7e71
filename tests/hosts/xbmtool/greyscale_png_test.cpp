// SPDX-License-Identifier: MIT
// encode of grey and colour PNG against the same picture as PGM, and
// dithering against netpbm's pamditherbw -fs.
#include <gtest/gtest.h>
#include <png.h>

#include "grey_pictures.h"
#include "png_files.h"
#include "tool_runner.h"

namespace {

using Args = std::vector<std::string>;

// A grey ramp with white and black bands, as PNG of colour type and depth.
PngPicture pngOf(const GreyPicture &grey, int colourType, int bitDepth, bool interlaced)
{
    PngPicture png;
    png.width = grey.width;
    png.height = grey.height;
    png.colourType = colourType;
    png.bitDepth = bitDepth;
    png.interlaced = interlaced;
    const uint32_t scale = bitDepth == 16 ? 257 : 1;
    for (int y = 0; y < grey.height; ++y) {
        std::vector<uint32_t> row;
        for (int x = 0; x < grey.width; ++x) {
            const uint32_t v = grey.samples[static_cast<size_t>(y * grey.width + x)] * scale;
            if (colourType == PNG_COLOR_TYPE_GRAY)
                row.push_back(v);
            else if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
                row.insert(row.end(), {v, 255 * scale});
            else if (colourType == PNG_COLOR_TYPE_RGB)
                row.insert(row.end(), {v, v, v});
            else
                row.insert(row.end(), {v, v, v, 255 * scale});
        }
        png.samples.push_back(row);
    }
    return png;
}

std::string encoded(const Args &options, const std::string &in, const std::string &out)
{
    Args args{"encode", "--name", "pic"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {in, out});
    const RunResult r = runTool(args);
    EXPECT_EQ(r.exitStatus, 0) << in << ": " << r.err;
    return readFile(out);
}

TEST(EncodeGreyPng, GivesWhatThePgmOfTheSamePictureGives)
{
    ScratchFolder dir;
    const GreyPicture ramp = greyRamp(37, 9, 255);
    writeFile(dir.file("ramp.pgm"), netpbmBytes(ramp, false));
    struct Form {
        const char *name;
        int colourType;
        int bitDepth;
        bool interlaced;
    };
    const Form forms[] = {{"grey8.png", PNG_COLOR_TYPE_GRAY, 8, false},
                          {"grey16.png", PNG_COLOR_TYPE_GRAY, 16, false},
                          {"greyalpha8.png", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
                          {"rgb8.png", PNG_COLOR_TYPE_RGB, 8, false},
                          {"rgba16.png", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
                          {"interlaced8.png", PNG_COLOR_TYPE_GRAY, 8, true},
                          {"interlacedrgb16.png", PNG_COLOR_TYPE_RGB, 16, true}};
    for (const Form &form : forms)
        writePng(dir.file(form.name), pngOf(ramp, form.colourType, form.bitDepth, form.interlaced));
    for (const Args &rule :
         std::vector<Args>{{}, {"--threshold=23"}, {"--dither"}, {"--dither", "--invert"}}) {
        const std::string expected = encoded(rule, dir.file("ramp.pgm"), dir.file("expected.xbm"));
        for (const Form &form : forms)
            EXPECT_EQ(encoded(rule, dir.file(form.name), dir.file("out.xbm")), expected)
                << form.name << " " << ::testing::PrintToString(rule);
    }
}

TEST(EncodeGreyPng, DitheringCompositesOnWhiteFirst)
{
    // Black at alpha 64 of 255 is three quarters white.
    ScratchFolder dir;
    PngPicture png;
    png.width = 64;
    png.height = 64;
    png.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    png.samples.assign(64, std::vector<uint32_t>(128, 0));
    for (auto &row : png.samples)
        for (size_t i = 1; i < row.size(); i += 2)
            row[i] = 64;
    writePng(dir.file("veil.png"), png);
    GreyPicture flat{64, 64, 255, false, std::vector<uint32_t>(64 * 64, 191)};
    writeFile(dir.file("flat.pgm"), netpbmBytes(flat, false));
    EXPECT_EQ(encoded({"--dither"}, dir.file("veil.png"), dir.file("a.xbm")),
              encoded({"--dither"}, dir.file("flat.pgm"), dir.file("b.xbm")));
}

// pamditherbw -fs differs by design, so no bit-for-bit agreement is
// possible: it starts every image from random errors (-randomseed only
// picks them), works in floating point, and dithers light intensity, each
// sample taken through the inverse of the BT.709 gamma first. Given a ramp
// passed through that gamma (pnmgamma -lineartobt709, at 16 bits), it
// dithers the intensities that the tool dithers in the ramp itself; the
// share of black in each band of the ramp must then agree.
TEST(EncodeGreyPng, DithersARampAsPamditherbwDoes)
{
    ScratchFolder dir;
    const int width = 256;
    const int height = 96;
    const int bands = 8;
    writeFile(dir.file("ramp.pgm"), netpbmBytes(greyRamp(width, height, 255), false));
    RunOptions options;
    const RunResult netpbm = runProgram(
        {"bash", "-c",
         "pamdepth 65535 \"$0\" | pnmgamma -lineartobt709 | pamditherbw -fs -randomseed=7 | pamtopnm",
         dir.file("ramp.pgm")},
        options);
    if (netpbm.exitStatus != 0)
        GTEST_SKIP() << "netpbm's pamdepth, pnmgamma, pamditherbw and pamtopnm are needed: " << netpbm.err;
    const auto theirs = pbmPixels(netpbm.out);
    ASSERT_EQ(theirs.size(), static_cast<size_t>(height)) << netpbm.err;

    ASSERT_EQ(runTool({"encode", "--dither", dir.file("ramp.pgm"), dir.file("ramp.xbm")}).exitStatus, 0);
    const RunResult decoded = runTool({"decode", dir.file("ramp.xbm"), "-"});
    const auto ours = pbmPixels(decoded.out);
    ASSERT_EQ(ours.size(), static_cast<size_t>(height));

    const int bandWidth = width / bands;
    for (int band = 0; band < bands; ++band) {
        double blackOurs = 0;
        double blackTheirs = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = band * bandWidth; x < (band + 1) * bandWidth; ++x) {
                blackOurs += ours[y][x] ? 1 : 0;
                blackTheirs += theirs[y][x] ? 1 : 0;
            }
        }
        const double pixels = static_cast<double>(bandWidth * height);
        // The band's mean grey, as a share of black.
        const double expected = 1.0 - (band * bandWidth + (bandWidth - 1) / 2.0) / (width - 1);
        EXPECT_NEAR(blackOurs / pixels, expected, 0.01) << "band " << band;
        EXPECT_NEAR(blackOurs / pixels, blackTheirs / pixels, 0.02) << "band " << band;
    }
}

} // namespace
