// SPDX-License-Identifier: MIT
#include "png_files.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <stdexcept>

#include "fixtures.h"

namespace {

// Makes PNG files for tests and reads them back. writePng packs samples into rows and passes them
// to libpng through writeGuarded, which reaches everything it needs by pointer through a WriteJob.
// pngHeaderOnly and pngOfBlackRows go round libpng's writer and join the signature and chunks
// themselves with putChunk. On the way back, readPngAsGrey lets libpng decode the pixels but takes
// depth and colour type from the raw header bytes, and holdsTenByThree compares its result with
// the fixture.
struct WriteJob {
    png_structp png;
    png_infop info;
    FILE *file;
    const PngPicture *picture;
    png_bytep *rows;
};

// Frames crossed by libpng's longjmp hold no C++ objects.
bool writeGuarded(WriteJob *job)
{
    // setjmp returns 0 on the first pass; a libpng error in any later call jumps back here with
    // another value, and the caller gets false. The job must be complete by then, since the calls
    // below only read from it.
    if (setjmp(png_jmpbuf(job->png)) != 0)
        return false;
    const PngPicture &p = *job->picture;
    png_init_io(job->png, job->file);
    png_set_IHDR(job->png, job->info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height),
                 p.bitDepth, p.colourType, p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!p.palette.empty())
        png_set_PLTE(job->png, job->info, reinterpret_cast<png_const_colorp>(p.palette.data()),
                     static_cast<int>(p.palette.size() / 3));
    png_color_16 transparent{};
    if (!p.transparentColour.empty()) {
        if (p.transparentColour.size() == 1) {
            transparent.gray = p.transparentColour[0];
        } else {
            transparent.red = p.transparentColour[0];
            transparent.green = p.transparentColour[1];
            transparent.blue = p.transparentColour[2];
        }
    }
    // Palette images give one alpha per palette entry, and entries beyond the list count as
    // opaque. Grey and RGB images give a single colour with an alpha count of 0. With neither, no
    // tRNS chunk is set.
    if (!p.paletteAlpha.empty() || !p.transparentColour.empty())
        png_set_tRNS(job->png, job->info, p.paletteAlpha.empty() ? nullptr : p.paletteAlpha.data(),
                     static_cast<int>(p.paletteAlpha.size()),
                     p.transparentColour.empty() ? nullptr : &transparent);
    png_write_info(job->png, job->info);
    // Takes whole rows even for Adam7: png_write_image makes the passes itself, so the rows need
    // no rearranging.
    png_write_image(job->png, job->rows);
    png_write_end(job->png, nullptr);
    return true;
}

// Lays samples out as PNG stores them: 16-bit ones high byte first, those under 8 bits packed from
// the high end of each byte. Each sample must fit the depth.
std::vector<uint8_t> packRow(const std::vector<uint32_t> &samples, int depth)
{
    std::vector<uint8_t> bytes;
    if (depth == 16) {
        for (uint32_t s : samples) {
            bytes.push_back(static_cast<uint8_t>(s >> 8));
            bytes.push_back(static_cast<uint8_t>(s));
        }
    } else if (depth == 8) {
        for (uint32_t s : samples)
            bytes.push_back(static_cast<uint8_t>(s));
    } else {
        // Rounds up to whole bytes, with padding bits left 0: ten 1-bit samples take (10 + 7) / 8
        // = 2 bytes.
        bytes.assign((samples.size() * static_cast<size_t>(depth) + 7) / 8, 0);
        for (size_t i = 0; i < samples.size(); ++i) {
            const size_t bit = i * static_cast<size_t>(depth);
            // At depth 2, sample 1 starts at bit 2 and shifts left by 8 - 2 - 2 = 4, so the value
            // 3 becomes 0x30. A sample too large for the depth would spill into its neighbour's
            // bits.
            bytes[bit / 8] |= static_cast<uint8_t>(samples[i] << (8 - depth - bit % 8));
        }
    }
    return bytes;
}

// Appends one chunk: length, four-letter type, data and CRC, with both numbers in big-endian
// order. The length counts the data alone, while the CRC covers type and data, hence the joined
// string.
void putChunk(std::string &out, const char *type, const std::string &data)
{
    const auto put32 = [&out](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>(v >> shift));
    };
    put32(static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    put32(static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef *>(typed.data()), static_cast<uInt>(typed.size()))));
}

} // namespace

void writePng(const std::string &path, const PngPicture &picture)
{
    std::vector<std::vector<uint8_t>> packed;
    for (const auto &row : picture.samples)
        packed.push_back(packRow(row, picture.bitDepth));
    // These pointers lead into packed, which has to stay alive and unchanged until libpng has
    // written the rows.
    std::vector<png_bytep> rows;
    for (auto &row : packed)
        rows.push_back(row.data());

    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot create " + path);
    WriteJob job{png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr), nullptr, file,
                 &picture, rows.data()};
    job.info = png_create_info_struct(job.png);
    const bool written = writeGuarded(&job);
    // Reached after success and failure alike, because writeGuarded returns instead of throwing;
    // the struct and the file are released before the exception below.
    png_destroy_write_struct(&job.png, &job.info);
    std::fclose(file);
    if (!written)
        throw std::runtime_error("libpng could not write " + path);
}

PngGrey readPngAsGrey(const std::string &path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        throw std::runtime_error("libpng cannot read " + path + ": " + image.message);
    // Has to be set between the two read calls and before the buffer is sized: PNG_IMAGE_SIZE
    // depends on the format. At one byte per pixel, 10 x 3 needs 30 bytes.
    image.format = PNG_FORMAT_GRAY;
    PngGrey grey;
    grey.width = static_cast<int>(image.width);
    grey.height = static_cast<int>(image.height);
    grey.grey.resize(PNG_IMAGE_SIZE(image));
    // The 0 stride means rows without gaps. With no background colour given, transparent pixels
    // are blended onto the buffer, which resize filled with zeros, so onto black.
    if (png_image_finish_read(&image, nullptr, grey.grey.data(), 0, nullptr) == 0)
        throw std::runtime_error("libpng cannot decode " + path + ": " + image.message);
    // The stored depth and colour type sit at fixed places in IHDR.
    FILE *file = std::fopen(path.c_str(), "rb");
    // 8 signature bytes, 4 of length, 4 of type and 4 each for width and height put the depth at
    // offset 24 and the colour type at 25. If the file cannot be opened or is shorter than 26
    // bytes, both fields keep their defaults, 0 and -1.
    unsigned char head[26] = {};
    if (file != nullptr) {
        if (std::fread(head, 1, sizeof head, file) == sizeof head) {
            grey.bitDepth = head[24];
            grey.colourType = head[25];
        }
        std::fclose(file);
    }
    return grey;
}

std::string pngHeaderOnly(uint32_t width, uint32_t height, int bitDepth, int colourType, bool interlaced)
{
    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr.push_back(static_cast<char>(v >> shift));
    ihdr.push_back(static_cast<char>(bitDepth));
    ihdr.push_back(static_cast<char>(colourType));
    // The compression and filter methods, for which PNG defines only 0.
    ihdr.append(2, '\0');
    ihdr.push_back(interlaced ? '\1' : '\0');
    putChunk(out, "IHDR", ihdr);
    putChunk(out, "IDAT", std::string("\x78\x9c", 2));
    return out;
}

std::string pngOfBlackRows(uint32_t width, uint32_t height)
{
    std::string out = pngHeaderOnly(width, height, 1, PNG_COLOR_TYPE_GRAY);
    // Those 14 bytes are 4 of length, 4 of type, 2 of data and 4 of CRC; a change to the IDAT in
    // pngHeaderOnly must change this number too.
    out.resize(out.size() - 14); // the IDAT of no data
    // Each row its filter byte (none) and its zero samples.
    const std::string rows(static_cast<size_t>(height) * (1 + (static_cast<size_t>(width) + 7) / 8), '\0');
    // compressBound gives the worst case, so the buffer cannot be too small. compress2 takes that
    // capacity in size and replaces it with the real length, to which data is then cut.
    std::string data(compressBound(static_cast<uLong>(rows.size())), '\0');
    uLongf size = static_cast<uLongf>(data.size());
    if (compress2(reinterpret_cast<Bytef *>(data.data()), &size, reinterpret_cast<const Bytef *>(rows.data()),
                  static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("compress2 failed");
    data.resize(size);
    putChunk(out, "IDAT", data);
    putChunk(out, "IEND", "");
    return out;
}

::testing::AssertionResult holdsTenByThree(const std::string &path)
{
    const PngGrey png = readPngAsGrey(path);
    // Checked before the pixels, as the loops below index a 10 x 3 buffer by fixed numbers.
    if (png.bitDepth != 1 || png.colourType != PNG_COLOR_TYPE_GRAY || png.width != 10 || png.height != 3)
        return ::testing::AssertionFailure()
               << path << " is " << png.width << " x " << png.height << " at " << png.bitDepth
               << " bits, colour type " << png.colourType << ", not 10 x 3 1-bit grey";
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 10; ++x) {
            const uint8_t grey = png.grey[static_cast<size_t>(y * 10 + x)];
            // Reading as 8-bit grey widens the 1-bit values, so 0 stays 0 and 1 becomes 255.
            if (grey != (tenByThreeBlack(x, y) ? 0 : 255))
                return ::testing::AssertionFailure()
                       << path << ": pixel " << x << "," << y << " is " << int{grey};
        }
    }
    return ::testing::AssertionSuccess();
}
