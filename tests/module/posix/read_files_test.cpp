// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/xbm_status.h"
#include "entry/flt_entry.h"
#include "host/host_kernel.h"
#include "kernel/host_palettes.h"
#include "load_harness.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Checks the reader's info and load entry points on files from the test data directory. Good
// images are compared with the .pbm beside each .xbm, which a small parser here reads; bad ones
// are compared with the statuses listed in a MANIFEST. Both sets are collected when the test list
// is built, so a new image pair or manifest line becomes a test without a change to the code. Info
// runs before the load because its width and height set the load up.
const fs::path kData = XBM_TEST_DATA;

std::string readAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A raw PBM image: rows of (width + 7) / 8 bytes, most significant bit
// first, set bits black.
struct Pbm {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<Bytes> rows;
};

// Returns an image of height 0 when the file is missing or does not start with P4, which the
// caller has to check. Pixel data that ends early gives fewer rows than height says.
Pbm readPbm(const fs::path &path)
{
    const std::string bytes = readAll(path);
    size_t at = 0;
    auto skipBlanksAndComments = [&] {
        // A comment is skipped up to its newline, which the next round then takes as a blank.
        while (at < bytes.size() && (isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
            if (bytes[at] == '#')
                at = bytes.find('\n', at);
            else
                ++at;
        }
    };
    auto number = [&] {
        skipBlanksAndComments();
        int32_t value = 0;
        while (at < bytes.size() && isdigit(static_cast<unsigned char>(bytes[at])))
            value = value * 10 + (bytes[at++] - '0');
        return value;
    };
    Pbm pbm;
    if (bytes.compare(0, 2, "P4") != 0)
        return pbm;
    at = 2;
    pbm.width = number();
    pbm.height = number();
    // Exactly one byte is skipped. Skipping all blanks would also swallow pixel bytes that happen
    // to equal a space or a newline.
    ++at; // the single blank before the pixels
    const size_t rowBytes = static_cast<size_t>((pbm.width + 7) / 8);
    for (int32_t y = 0; y < pbm.height && at + rowBytes <= bytes.size(); ++y, at += rowBytes)
        pbm.rows.emplace_back(bytes.begin() + static_cast<ptrdiff_t>(at),
                              bytes.begin() + static_cast<ptrdiff_t>(at + rowBytes));
    return pbm;
}

// Clears the padding bits after the last pixel, which are no part of the image.
Bytes pixelsOnly(Bytes row, int32_t width)
{
    // For width 49 the shift is 1, and the low byte of 0x7F80 is 0x80, so one pixel bit is kept.
    // Multiples of 8 are left out because a shift of 0 would give the mask 0x00 and clear eight
    // real pixels.
    if (width % 8 != 0 && !row.empty())
        row.back() &= static_cast<uint8_t>(0xFF00u >> (width % 8));
    return row;
}

struct Info {
    int32_t status;
    FileInfo info;
    // Where fltInfo left the file position, taken with a seek by 0 from the current place.
    int32_t positionAfter;
};

Info infoOf(const fs::path &path)
{
    Info result{};
    const int32_t handle = hostOpen(path.string().c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    // A fatal assertion cannot be used in a function that returns a value, so a failed open is
    // recorded and the run goes on.
    EXPECT_GE(handle, 0) << path;
    InfoRequest request{};
    request.fileHandle = handle;
    request.fileInfo = &result.info;
    result.status = fltInfo(&request);
    // The module never closes the host's handle: it still answers.
    result.positionAfter = hostSeek(handle, 0, HOST_SEEK_CUR);
    hostClose(handle);
    return result;
}

std::string statusName(int32_t status)
{
    // Comparing names instead of numbers makes a failed check readable; a status without a name is
    // shown with its number.
    const char *name = fltStatusName(status);
    return name != nullptr ? name : "(not in the table) " + std::to_string(status);
}

std::vector<std::string> goodImages()
{
    std::vector<std::string> names;
    for (const fs::directory_entry &entry : fs::directory_iterator(kData / "good")) {
        if (entry.path().extension() == ".xbm")
            names.push_back(entry.path().stem().string());
    }
    // Directory order is unspecified, and sorting keeps the order of the tests the same on every
    // machine.
    std::sort(names.begin(), names.end());
    return names;
}

class GoodFiles : public ::testing::TestWithParam<std::string> {};

TEST_P(GoodFiles, InfoAndLoadMatchTheImage)
{
    const fs::path xbm = kData / "good" / (GetParam() + ".xbm");
    const Pbm expected = readPbm(kData / "good" / (GetParam() + ".pbm"));
    ASSERT_GT(expected.height, 0) << "no image in the .pbm beside " << xbm;

    const Info info = infoOf(xbm);
    ASSERT_EQ(statusName(info.status), "FLT_SUCCESS");
    EXPECT_EQ(info.info.formatCode, 110);
    EXPECT_EQ(info.info.width, expected.width);
    EXPECT_EQ(info.info.height, expected.height);
    EXPECT_EQ(info.info.bitsPerPixel, 1);
    // Rows are counted as padded to 32 bits: at 49 by 24 pixels a row takes (49 + 31) / 32 * 4 = 8
    // bytes, and the image 192.
    EXPECT_EQ(info.info.uncompressedSize,
              static_cast<uint32_t>((expected.width + 31) / 32 * 4 * expected.height));
    // The position is expected at the end of a short file and at 1024 in a longer one: 300 bytes
    // give 300, 5000 give 1024.
    EXPECT_EQ(info.positionAfter, std::min<int32_t>(static_cast<int32_t>(fs::file_size(xbm)), 1024));

    const std::string path = xbm.string();
    loadtest::LoadHarness load(path.c_str(), info.info.width, info.info.height);
    ASSERT_EQ(statusName(load.run()), "FLT_SUCCESS");
    // One call is expected for each row, from the top down. The check has to be fatal because the
    // loop indexes calls by row.
    ASSERT_EQ(load.calls.size(), expected.rows.size());
    for (size_t y = 0; y < expected.rows.size(); ++y) {
        EXPECT_EQ(pixelsOnly(load.calls[y].row, expected.width), pixelsOnly(expected.rows[y], expected.width))
            << "row " << y;
        // The first row adds 4 and the last adds 8, so the flags are 7, then 3 in between, then
        // 11. An image of a single row gets both, which makes 15.
        const int32_t edges = (y == 0 ? 4 : 0) | (y + 1 == expected.rows.size() ? 8 : 0);
        EXPECT_EQ(load.calls[y].flags, 3 | edges) << "row " << y;
    }

    // There is room for four entries, so a palette with more than the expected two would be
    // noticed.
    uint8_t entries[16] = {};
    ASSERT_EQ(hostPaletteEntries(load.descriptor.palette, entries, 4), 2);
    EXPECT_EQ(Bytes(entries, entries + 8), (Bytes{0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}));
}

INSTANTIATE_TEST_SUITE_P(ReadFiles, GoodFiles, ::testing::ValuesIn(goodImages()),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

struct BadFile {
    std::string name;
    std::string infoStatus;
    std::string loadStatus;
};

// tests/data/bad/MANIFEST: one file a line with its fltInfo and fltLoad
// statuses; '#' starts a comment line.
std::vector<BadFile> badFiles()
{
    std::vector<BadFile> files;
    std::istringstream lines(readAll(kData / "bad" / "MANIFEST"));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        BadFile file;
        // A line with fewer than three fields is dropped; if its file exists,
        // ManifestListsEveryBadFile then reports it as not listed.
        if (fields >> file.name >> file.infoStatus >> file.loadStatus)
            files.push_back(file);
    }
    return files;
}

// GoogleTest finds this by argument-dependent lookup and prints the file name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const BadFile &file, std::ostream *out)
{
    *out << file.name;
}

class BadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadFiles, EntryPointsReturnListedStatus)
{
    const BadFile &file = GetParam();
    const fs::path path = kData / "bad" / file.name;
    ASSERT_TRUE(fs::exists(path)) << path;

    const Info info = infoOf(path);
    EXPECT_EQ(statusName(info.status), file.infoStatus);

    const std::string pathText = path.string();
    loadtest::LoadHarness load(pathText.c_str(), 8, 1);
    if (info.status == FLT_SUCCESS) {
        load.descriptor.width = info.info.width;
        load.descriptor.height = info.info.height;
    }
    EXPECT_EQ(statusName(load.run()), file.loadStatus);
}

INSTANTIATE_TEST_SUITE_P(ReadFiles, BadFiles, ::testing::ValuesIn(badFiles()),
                         [](const ::testing::TestParamInfo<BadFile> &info) {
                             std::string name = info.param.name;
                             // Test names may not contain dots, so a file short.xbm would appear
                             // as short_xbm.
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// Covers one direction, from the directory to the manifest. That each listed file exists is
// asserted in the BadFiles test.
TEST(ReadFiles, ManifestListsEveryBadFile)
{
    std::vector<std::string> listed;
    for (const BadFile &file : badFiles())
        listed.push_back(file.name);
    for (const fs::directory_entry &entry : fs::directory_iterator(kData / "bad")) {
        const std::string name = entry.path().filename().string();
        if (name != "MANIFEST") {
            EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end())
                << name << " is not listed";
        }
    }
}

TEST(ReadFiles, MissingFileCannotBeOpened)
{
    const std::string path = (kData / "good" / "no such file.xbm").string();
    loadtest::LoadHarness load(path.c_str(), 8, 1);
    EXPECT_EQ(statusName(load.run()), "FLT_ERR_OPEN");
    // A load that cannot open its file must not have delivered any rows.
    EXPECT_TRUE(load.calls.empty());
}

// However many loads run, they share one palette.
TEST(ReadFiles, RepeatedLoadsShareOnePalette)
{
    const std::string path = (kData / "good" / "text.xbm").string();
    HostPalette first = 0;
    // Three times as many loads as there are slots, so that a load taking a slot of its own each
    // time could not go unnoticed.
    for (int i = 0; i < 3 * HOST_PALETTE_SLOTS; ++i) {
        loadtest::LoadHarness load(path.c_str(), 49, 24);
        ASSERT_EQ(load.run(), FLT_SUCCESS);
        if (i == 0)
            first = load.descriptor.palette;
        ASSERT_EQ(load.descriptor.palette, first) << "load " << i;
    }
    // Without this check, loads that all left the palette at 0 would count as sharing one.
    EXPECT_NE(first, 0u);
}

} // namespace
