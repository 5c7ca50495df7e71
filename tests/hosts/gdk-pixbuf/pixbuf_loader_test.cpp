// SPDX-License-Identifier: MIT
// The gdk-pixbuf loader as GTK programs meet it: gdk-pixbuf finds it in the
// loaders.cache that GDK_PIXBUF_MODULE_FILE names (CMakeLists.txt), and the
// tests call gdk-pixbuf alone. What the loader makes of a file is checked
// against xbmtool on the same file: its pixels, its refusal's words.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#ifdef XBMPIXBUF_WITH_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pinned_files.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = XBM_TEST_DATA_DIR;

std::string readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

Ran runProgram(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    Ran result;
    gchar *out = nullptr;
    gchar *err = nullptr;
    GError *error = nullptr;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &result.status,
                      &error)) {
        result.err = error->message;
        g_error_free(error);
        return result;
    }
    result.out = out;
    result.err = err;
    g_free(out);
    g_free(err);
    return result;
}

// A black and white picture, a set bit black, one byte a pixel.
struct Bits {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> black;
    bool operator==(const Bits &) const = default;
};

// A raw PBM (P4) as xbmtool decode and the fixtures write it.
bool bitsOfPbm(const std::string &bytes, Bits &bits)
{
    size_t at = 0;
    auto number = [&](int &value) {
        while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\n' || bytes[at] == '\t' || bytes[at] == '\r'))
            ++at;
        if (at >= bytes.size() || bytes[at] < '0' || bytes[at] > '9')
            return false;
        value = 0;
        while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9')
            value = value * 10 + (bytes[at++] - '0');
        return true;
    };
    if (bytes.compare(0, 2, "P4") != 0)
        return false;
    at = 2;
    if (!number(bits.width) || !number(bits.height))
        return false;
    ++at; // the one whitespace byte before the raster
    const size_t rowBytes = (static_cast<size_t>(bits.width) + 7) / 8;
    if (bytes.size() < at + rowBytes * static_cast<size_t>(bits.height))
        return false;
    bits.black.clear();
    for (int y = 0; y < bits.height; ++y)
        for (int x = 0; x < bits.width; ++x)
            bits.black.push_back((bytes[at + static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x) / 8] >>
                                  (7 - x % 8)) & 1);
    return true;
}

// The pixbuf's pixels, each of which must be black or white.
::testing::AssertionResult bitsOfPixbuf(GdkPixbuf *pixbuf, Bits &bits)
{
    bits.width = gdk_pixbuf_get_width(pixbuf);
    bits.height = gdk_pixbuf_get_height(pixbuf);
    bits.black.clear();
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guint8 *pixels = gdk_pixbuf_read_pixels(pixbuf);
    for (int y = 0; y < bits.height; ++y)
        for (int x = 0; x < bits.width; ++x) {
            const guint8 *p = pixels + y * stride + x * channels;
            if (!((p[0] == 0 && p[1] == 0 && p[2] == 0) || (p[0] == 255 && p[1] == 255 && p[2] == 255)))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is neither black nor white";
            bits.black.push_back(p[0] == 0);
        }
    return ::testing::AssertionSuccess();
}

// The words of xbmtool's one line on a failure, "xbmtool: FILE: WORDS
// (NAME, VALUE)", from WORDS on. The loader has no --lenient and so offers
// none: the tool's offer of it is left out.
std::string toolWords(const std::string &err, const std::string &file)
{
    std::string line = err;
    const std::string prefix = "xbmtool: " + file + ": ";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return "unexpected: " + err;
    line = line.substr(prefix.size());
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    const size_t offer = line.find("; --lenient");
    const size_t status = line.rfind(" (");
    if (offer != std::string::npos && status != std::string::npos && offer < status)
        line.erase(offer, status - offer);
    return line;
}

// Through GdkPixbufLoader, the bytes fed chunk bytes at a time.
GdkPixbuf *loadIncrementally(const std::string &bytes, size_t chunk, std::string &error)
{
    GError *failure = nullptr;
    GdkPixbufLoader *loader = gdk_pixbuf_loader_new_with_type("xbm", &failure);
    if (loader == nullptr) {
        error = failure->message;
        g_error_free(failure);
        return nullptr;
    }
    bool fed = true;
    for (size_t at = 0; fed && at < bytes.size(); at += chunk)
        fed = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar *>(bytes.data()) + at,
                                      std::min(chunk, bytes.size() - at), &failure) != FALSE;
    // A failed write has closed the loader itself.
    const bool closed = fed && gdk_pixbuf_loader_close(loader, &failure) != FALSE;
    GdkPixbuf *pixbuf = nullptr;
    if (closed) {
        pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (pixbuf != nullptr)
            g_object_ref(pixbuf);
        else
            error = "no pixbuf after a successful close";
    } else {
        error = failure != nullptr ? failure->message : "failed without an error";
        if (failure != nullptr && failure->domain != GDK_PIXBUF_ERROR)
            error = "not a GdkPixbufError: " + error;
    }
    if (failure != nullptr)
        g_error_free(failure);
    g_object_unref(loader);
    return pixbuf;
}

GdkPixbuf *loadFile(const std::string &path, std::string &error, int *code = nullptr)
{
    GError *failure = nullptr;
    GdkPixbuf *pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &failure);
    if (pixbuf == nullptr) {
        error = failure->message;
        if (code != nullptr)
            *code = failure->domain == GDK_PIXBUF_ERROR ? failure->code : -1;
        g_error_free(failure);
    }
    return pixbuf;
}

std::vector<std::string> filesIn(const std::string &folder, const std::string &extension = "")
{
    std::vector<std::string> files;
    if (!fs::is_directory(folder))
        return files;
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension) &&
            entry.path().filename() != "MANIFEST" && entry.path().filename() != "README.md")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> x11Bitmaps()
{
    const PinnedFiles pinned = pinnedFilesIn(XBM_X11_BITMAP_DIR, XBM_AGREEMENT_MANIFEST, "x11");
    return pinnedPaths(pinned, XBM_X11_BITMAP_DIR);
}

// How many of the formats gdk-pixbuf lists are named name, and whether
// one of them is this loader's.
int formatsNamed(const std::string &name, bool &ours)
{
    GSList *formats = gdk_pixbuf_get_formats();
    int named = 0;
    ours = false;
    for (GSList *format = formats; format != nullptr; format = format->next) {
        GdkPixbufFormat *info = static_cast<GdkPixbufFormat *>(format->data);
        gchar *formatName = gdk_pixbuf_format_get_name(info);
        gchar *description = gdk_pixbuf_format_get_description(info);
        if (name == formatName) {
            ++named;
            ours = ours || std::string(description) == "XBM (libxbmflt)";
        }
        g_free(formatName);
        g_free(description);
    }
    g_slist_free(formats);
    return named;
}

bool loaderListed()
{
    bool ours = false;
    formatsNamed("xbm", ours);
    return ours;
}

class PixbufLoader : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!loaderListed())
            GTEST_SKIP() << "the loader is not in the loaders.cache that GDK_PIXBUF_MODULE_FILE names";
    }
    ScratchFolder scratch_;
};

// Every file the agreement test pins and every file of the tree's own,
// good, bad, crashers and fuzz seeds: where xbmtool decodes it, the
// loader gives the same pixels, both read whole and fed in small chunks;
// where xbmtool refuses it, the loader refuses it with the tool's words.
TEST_F(PixbufLoader, ReadsWhatXbmtoolReadsAndRefusesWhatItRefuses)
{
    std::vector<std::string> files = x11Bitmaps();
    ASSERT_FALSE(files.empty()) << "no X11 bitmaps in " XBM_X11_BITMAP_DIR;
    // The write target's inputs too: bytes that are no XBM text at all.
    for (const std::string &folder :
         {kData + "/good", kData + "/bad", kData + "/crashers/read", kData + "/crashers/write",
          std::string(XBM_FUZZ_CORPUS "/read"), std::string(XBM_FUZZ_CORPUS "/write")}) {
        const std::vector<std::string> more = filesIn(folder, folder == kData + "/good" ? ".xbm" : "");
        files.insert(files.end(), more.begin(), more.end());
    }
    int decoded = 0;
    int refused = 0;
    int readWhole = 0;
    int unrecognised = 0;
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        const std::string pbm = scratch_.file("tool.pbm");
        const Ran tool = runProgram({XBMPIXBUF_TOOL, "decode", file, pbm});
        const std::string bytes = readBytes(file);
        std::string error;
        GdkPixbuf *pixbuf = loadIncrementally(bytes, 7, error);
        if (tool.status == 0) {
            ++decoded;
            Bits expected;
            ASSERT_TRUE(bitsOfPbm(readBytes(pbm), expected));
            ASSERT_NE(pixbuf, nullptr) << error;
            Bits got;
            EXPECT_TRUE(bitsOfPixbuf(pixbuf, got));
            EXPECT_TRUE(got == expected) << "pixels fed in chunks differ from xbmtool decode's";
            g_object_unref(pixbuf);
            // Read whole, through load: gdk-pixbuf picks the loader by the
            // file's type, here from its name.
            const std::string copy = scratch_.file("copy.xbm");
            fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
            // gdk-pixbuf offers a file to no XBM loader when shared-mime-info
            // takes its text for C source (text/x-csrc): then it knows no
            // loader for it, which is no refusal of this one.
            int code = 0;
            pixbuf = loadFile(copy, error, &code);
            if (pixbuf == nullptr) {
                EXPECT_EQ(code, GDK_PIXBUF_ERROR_UNKNOWN_TYPE) << error;
                ++unrecognised;
                continue;
            }
            ++readWhole;
            EXPECT_TRUE(bitsOfPixbuf(pixbuf, got));
            EXPECT_TRUE(got == expected) << "pixels read whole differ from xbmtool decode's";
            g_object_unref(pixbuf);
        } else {
            ++refused;
            EXPECT_EQ(pixbuf, nullptr);
            if (pixbuf != nullptr)
                g_object_unref(pixbuf);
            EXPECT_EQ(error, toolWords(tool.err, file));
        }
    }
    // The table has both kinds of file.
    EXPECT_GT(decoded, 0);
    EXPECT_GT(refused, 0);
    EXPECT_GT(readWhole, unrecognised);
}

// The tree's good files against their PBM fixtures, made by netpbm: the
// X10 (16-bit) file reads as the 8-bit one does.
TEST_F(PixbufLoader, ReadsTheGoodFilesAsTheirFixtures)
{
    const std::vector<std::string> files = filesIn(kData + "/good", ".xbm");
    ASSERT_FALSE(files.empty());
    bool sawX10 = false;
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        sawX10 = sawX10 || file.find("_x10") != std::string::npos;
        Bits expected;
        ASSERT_TRUE(bitsOfPbm(readBytes(file.substr(0, file.size() - 4) + ".pbm"), expected));
        std::string error;
        GdkPixbuf *pixbuf = loadIncrementally(readBytes(file), 1, error);
        ASSERT_NE(pixbuf, nullptr) << error;
        Bits got;
        EXPECT_TRUE(bitsOfPixbuf(pixbuf, got));
        EXPECT_TRUE(got == expected);
        g_object_unref(pixbuf);
    }
    EXPECT_TRUE(sawX10);
}

#ifdef XBMPIXBUF_WITH_X11
// The options x_hot and y_hot are libX11's hot spot, each given when the
// file defines it.
TEST_F(PixbufLoader, GivesTheHotSpotLibX11Reads)
{
    std::vector<std::string> files = x11Bitmaps();
    const std::vector<std::string> good = filesIn(kData + "/good", ".xbm");
    files.insert(files.end(), good.begin(), good.end());
    int withHotSpot = 0;
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        unsigned int width = 0;
        unsigned int height = 0;
        unsigned char *data = nullptr;
        int x = -1;
        int y = -1;
        if (XReadBitmapFileData(file.c_str(), &width, &height, &data, &x, &y) != BitmapSuccess)
            continue;
        XFree(data);
        std::string error;
        GdkPixbuf *pixbuf = loadIncrementally(readBytes(file), 4096, error);
        ASSERT_NE(pixbuf, nullptr) << error;
        const char *xHot = gdk_pixbuf_get_option(pixbuf, "x_hot");
        const char *yHot = gdk_pixbuf_get_option(pixbuf, "y_hot");
        EXPECT_EQ(xHot != nullptr ? std::string(xHot) : "none", x != -1 ? std::to_string(x) : "none");
        EXPECT_EQ(yHot != nullptr ? std::string(yHot) : "none", y != -1 ? std::to_string(y) : "none");
        withHotSpot += x != -1 || y != -1;
        g_object_unref(pixbuf);
    }
    EXPECT_GT(withHotSpot, 0);
}
#endif

// A picture of every grey level, opaque, half and wholly transparent, and
// pure colours: what thresholding decides.
GdkPixbuf *tonesPicture()
{
    GdkPixbuf *pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 256, 6);
    guint8 *pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 256; ++x) {
            guint8 *p = pixels + y * stride + x * 4;
            const guint8 v = static_cast<guint8>(x);
            const guint8 rgba[6][4] = {{v, v, v, 255}, {v, v, v, 128}, {0, 0, 0, v},
                                       {v, 0, 0, 255}, {0, v, 0, 255}, {0, 0, v, 255}};
            std::copy_n(rgba[y], 4, p);
        }
    return pixbuf;
}

// What gdk_pixbuf_save writes is what xbmtool encode writes from a PNG of
// the same pixels, named after the file, with the hot spot when given.
TEST_F(PixbufLoader, SavesWhatXbmtoolEncodeWrites)
{
    struct Case {
        std::string name;
        GdkPixbuf *pixbuf;
        std::string x, y;
    };
    std::vector<Case> cases;
    cases.push_back({"tones.xbm", tonesPicture(), "", ""});
    GdkPixbuf *tones = tonesPicture();
    cases.push_back({"rgb tones.xbm", g_object_ref(tones), "", ""});
    for (const std::string &file : filesIn(kData + "/good", ".xbm")) {
        std::string error;
        GdkPixbuf *pixbuf = loadIncrementally(readBytes(file), 4096, error);
        ASSERT_NE(pixbuf, nullptr) << error;
        cases.push_back({fs::path(file).filename().string(), pixbuf, "", ""});
    }
    cases.push_back({"hot.xbm", gdk_pixbuf_copy(cases.back().pixbuf), "3", "0"});
    // A name as long as a file name gets, which the module cuts.
    cases.push_back({std::string(240, 'n') + ".xbm", gdk_pixbuf_copy(cases.back().pixbuf), "", ""});
    g_object_unref(tones);

    fs::create_directory(scratch_.file("ours"));
    fs::create_directory(scratch_.file("tool"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GdkPixbuf *pixbuf = g_object_ref(c.pixbuf);
        if (c.name == "rgb tones.xbm") {
            // Opaque RGB, as a GTK program most often holds a picture.
            GdkPixbuf *opaque = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 256, 6);
            gdk_pixbuf_fill(opaque, 0x20406080);
            gdk_pixbuf_composite(pixbuf, opaque, 0, 0, 256, 6, 0, 0, 1, 1, GDK_INTERP_NEAREST, 255);
            g_object_unref(pixbuf);
            pixbuf = opaque;
        }
        const std::string png = scratch_.file("in.png");
        GError *failure = nullptr;
        ASSERT_TRUE(gdk_pixbuf_save(pixbuf, png.c_str(), "png", &failure, nullptr)) << failure->message;
        const std::string ours = scratch_.file("ours/" + c.name);
        const std::string theirs = scratch_.file("tool/" + c.name);
        const gboolean saved =
            c.x.empty() ? gdk_pixbuf_save(pixbuf, ours.c_str(), "xbm", &failure, nullptr)
                        : gdk_pixbuf_save(pixbuf, ours.c_str(), "xbm", &failure, "x_hot", c.x.c_str(), "y_hot",
                                          c.y.c_str(), nullptr);
        ASSERT_TRUE(saved) << failure->message;
        std::vector<std::string> encode = {XBMPIXBUF_TOOL, "encode"};
        if (!c.x.empty()) {
            encode.push_back("--hot-spot");
            encode.push_back(c.x + "," + c.y);
        }
        encode.push_back(png);
        encode.push_back(theirs);
        const Ran tool = runProgram(encode);
        ASSERT_EQ(tool.status, 0) << tool.err;
        EXPECT_EQ(readBytes(ours), readBytes(theirs));
        if (c.name == "tones.xbm") {
            // To a buffer there is no file to name the image after: it is
            // named as encode names a file called noname.
            gchar *buffer = nullptr;
            gsize size = 0;
            ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "xbm", &failure, nullptr))
                << failure->message;
            const std::string unnamed = scratch_.file("tool/noname");
            const Ran named = runProgram({XBMPIXBUF_TOOL, "encode", png, unnamed});
            ASSERT_EQ(named.status, 0) << named.err;
            EXPECT_EQ(std::string(buffer, size), readBytes(unnamed));
            g_free(buffer);
        }
        g_object_unref(pixbuf);
    }
    // The tones picture is neither all black nor all white.
    const std::string tonesText = readBytes(scratch_.file("ours/tones.xbm"));
    EXPECT_NE(tonesText.find("0xff"), std::string::npos);
    EXPECT_NE(tonesText.find("0x00"), std::string::npos);
    for (const Case &c : cases)
        g_object_unref(c.pixbuf);
}

// Options that are no hot spot, or a hot spot off the image, are refused.
TEST_F(PixbufLoader, RefusesBadSaveOptions)
{
    GdkPixbuf *pixbuf = tonesPicture();
    const std::string out = scratch_.file("a.xbm");
    struct Case {
        const char *key1, *value1, *key2, *value2;
    } cases[] = {{"quality", "9", nullptr, nullptr},
                 {"x_hot", "1", nullptr, nullptr},
                 {"x_hot", "-1", "y_hot", "0"},
                 {"x_hot", "256", "y_hot", "0"},
                 {"x_hot", "1", "y_hot", "two"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key1) + "=" + c.value1);
        GError *failure = nullptr;
        EXPECT_FALSE(gdk_pixbuf_save(pixbuf, out.c_str(), "xbm", &failure, c.key1, c.value1, c.key2, c.value2,
                                     nullptr));
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(failure->domain, GDK_PIXBUF_ERROR);
        g_error_free(failure);
    }
    g_object_unref(pixbuf);
}

// gdk-pixbuf-thumbnailer, through this loader, makes a PNG of the pixels.
TEST_F(PixbufLoader, ThumbnailerMakesAPngOfThePixels)
{
    if (std::string(XBMPIXBUF_THUMBNAILER).empty())
        GTEST_SKIP() << "no gdk-pixbuf-thumbnailer";
    // Files that gdk-pixbuf takes for XBM by their content type.
    std::vector<std::string> files = {kData + "/good/text_x10.xbm", kData + "/good/magick.xbm"};
    if (fs::exists(XBM_X11_BITMAP_DIR "/flagup"))
        files.push_back(XBM_X11_BITMAP_DIR "/flagup");
    for (const std::string &file : files) {
        SCOPED_TRACE(file);
        const std::string copy = scratch_.file("in.xbm");
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        std::string error;
        GdkPixbuf *pixbuf = loadFile(copy, error);
        ASSERT_NE(pixbuf, nullptr) << error;
        Bits expected;
        ASSERT_TRUE(bitsOfPixbuf(pixbuf, expected));
        g_object_unref(pixbuf);
        // The size of the image itself, so that nothing is scaled.
        const std::string png = scratch_.file("thumbnail.png");
        const Ran thumbnailer = runProgram({XBMPIXBUF_THUMBNAILER, "-s",
                                     std::to_string(std::max(expected.width, expected.height)), copy, png});
        ASSERT_EQ(thumbnailer.status, 0) << thumbnailer.err;
        ASSERT_EQ(readBytes(png).compare(0, 4, "\x89PNG"), 0);
        pixbuf = loadFile(png, error);
        ASSERT_NE(pixbuf, nullptr) << error;
        Bits got;
        EXPECT_TRUE(bitsOfPixbuf(pixbuf, got));
        EXPECT_TRUE(got == expected);
        g_object_unref(pixbuf);
    }
}

// With gdk-pixbuf's own XBM loader installed beside it, as on a system,
// gdk-pixbuf picks this one: for a file's type, for the name "xbm", and so
// for saving, which its own cannot do.
TEST(Precedence, ThisLoaderIsPickedOverGdkPixbufsOwn)
{
    bool ours = false;
    if (formatsNamed("xbm", ours) < 2 || !ours)
        GTEST_SKIP() << "the loaders.cache does not list both XBM loaders";
    ScratchFolder scratch;
    const std::string copy = scratch.file("text_x10.xbm");
    fs::copy_file(kData + "/good/text_x10.xbm", copy);
    GdkPixbufFormat *format = gdk_pixbuf_get_file_info(copy.c_str(), nullptr, nullptr);
    ASSERT_NE(format, nullptr);
    gchar *description = gdk_pixbuf_format_get_description(format);
    EXPECT_STREQ(description, "XBM (libxbmflt)");
    g_free(description);
    // gdk-pixbuf's own reads only the low byte of each X10 value.
    Bits expected;
    ASSERT_TRUE(bitsOfPbm(readBytes(kData + "/good/text_x10.pbm"), expected));
    std::string error;
    GdkPixbuf *pixbuf = loadFile(copy, error);
    ASSERT_NE(pixbuf, nullptr) << error;
    Bits got;
    EXPECT_TRUE(bitsOfPixbuf(pixbuf, got));
    EXPECT_TRUE(got == expected);
    GError *failure = nullptr;
    EXPECT_TRUE(gdk_pixbuf_save(pixbuf, scratch.file("out.xbm").c_str(), "xbm", &failure, nullptr))
        << (failure != nullptr ? failure->message : "");
    g_object_unref(pixbuf);
}

} // namespace
