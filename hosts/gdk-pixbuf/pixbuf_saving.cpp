// SPDX-License-Identifier: MIT
#include "pixbuf_saving.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/xbm_status.h"
#include "filter_module.h"
#include "kernel/host_write_buffering.h"
#include "xbmhost/hotspot/hot_spot_text.h"
#include "xbmhost/module/row_saving.h"
#include "xbmhost/naming/image_name.h"
#include "xbmhost/picture/halftone.h"
#include "xbmhost/picture/image_limits.h"
#include "xbmhost/picture/luminance.h"
#include "xbmhost/system/paths.h"

namespace {

// An option the writer refuses: no status of the module.
constexpr int32_t kOptionRefused = 0;

// xbmtool's buffer for a save (encode_command.cpp).
constexpr uint32_t kSaveBufferSize = 1024 * 1024;

// What fltSave is given to write: a file of the image's name inside a
// private folder, so that no folder enters the name. Both go on every path.
class PrivateFile {
  public:
    PrivateFile() = default;
    // Not copyable, since the destructor removes what the paths name and a copy would remove it
    // while the other still uses it.
    PrivateFile(const PrivateFile &) = delete;
    PrivateFile &operator=(const PrivateFile &) = delete;
    ~PrivateFile()
    {
        // The file goes first, as rmdir removes only an empty folder. Both strings stay empty when
        // make fails, and then nothing is touched.
        if (!path_.empty())
            unlink(path_.c_str());
        if (!folder_.empty())
            rmdir(folder_.c_str());
    }

    // Makes the folder only; the file at path() is created later, by the save itself. mkdtemp
    // replaces the X's in pattern in place, so the members are set after it succeeds.
    bool make(const std::string &name, Failure &failure)
    {
        std::string pattern = joinPath(g_get_tmp_dir(), "xbmflt-pixbuf-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            failure = systemFailure(name, "cannot make a private folder", errno, FLT_ERR_OPEN);
            return false;
        }
        folder_ = pattern;
        path_ = joinPath(folder_, name);
        return true;
    }

    const std::string &path() const { return path_; }

  private:
    std::string folder_;
    std::string path_;
};

// Rows of the pixbuf, each pixel's luminance as xbmtool's PNG reader gives
// it for 8-bit samples, thresholded by the tool's default rule.
class PixbufSupplier : public RowSupplier {
  public:
    // Members are initialised in the order they are declared, so width_ must stay above halftoner_
    // and luminance_, which are built from it. The pixels are borrowed, and the pixbuf must
    // outlive the supplier.
    explicit PixbufSupplier(GdkPixbuf *pixbuf)
        : pixels_(gdk_pixbuf_read_pixels(pixbuf)), stride_(static_cast<size_t>(gdk_pixbuf_get_rowstride(pixbuf))),
          channels_(gdk_pixbuf_get_n_channels(pixbuf)), alpha_(gdk_pixbuf_get_has_alpha(pixbuf) != FALSE),
          width_(gdk_pixbuf_get_width(pixbuf)), halftoner_(ToneRule{}, width_, kCompositeWhite),
          luminance_(static_cast<size_t>(width_))
    {
    }

    bool fillRow(int32_t index, uint8_t *row, Failure &) override
    {
        const guint8 *in = pixels_ + static_cast<size_t>(index) * stride_;
        for (int32_t x = 0; x < width_; ++x) {
            const guint8 *pixel = in + static_cast<size_t>(x) * static_cast<size_t>(channels_);
            // Multiplying by 257 widens 8 bits to 16 with both ends exact: 0 stays 0, 128 becomes
            // 32896 and 255 becomes 65535. A pixbuf without alpha counts as fully opaque, and
            // pixel[3] is not read, as it would belong to the next pixel.
            const uint32_t alpha = alpha_ ? pixel[3] * 257u : static_cast<uint32_t>(kFullSample);
            luminance_[static_cast<size_t>(x)] =
                compositeLuminance(pixel[0] * 257u, pixel[1] * 257u, pixel[2] * 257u, alpha);
        }
        halftoner_.makeRow(luminance_.data(), row);
        return true;
    }

  private:
    const guint8 *pixels_;
    size_t stride_;
    int channels_;
    bool alpha_;
    int32_t width_;
    Halftoner halftoner_;
    std::vector<uint64_t> luminance_;
};

// A coordinate as encode --hot-spot takes one: decimal digits alone.
bool parseCoordinate(const char *text, int64_t &value)
{
    // strtoll alone would skip leading spaces and accept a sign, so the first character must be a
    // digit: "-3", "+3" and "" are refused, while "007" gives 7.
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    errno = 0;
    char *end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    // errno catches a number too long for long long, *end catches trailing text such as "12px",
    // and the last test keeps the value within int32_t. On refusal, value is left as it was.
    if (errno != 0 || *end != '\0' || parsed > INT32_MAX)
        return false;
    value = parsed;
    return true;
}

bool readOptions(char **keys, char **values, int64_t &x, int64_t &y, Failure &failure)
{
    bool haveX = false;
    bool haveY = false;
    // A null list means no options. A key given twice is accepted, and its last value stands.
    for (size_t i = 0; keys != nullptr && keys[i] != nullptr; ++i) {
        const std::string key = keys[i];
        if (key != "x_hot" && key != "y_hot") {
            failure = Failure{"", "the XBM writer has no option " + key, kOptionRefused};
            return false;
        }
        int64_t &value = key == "x_hot" ? x : y;
        if (!parseCoordinate(values[i], value)) {
            failure = Failure{"", key + " is not a whole number: " + std::string(values[i] ? values[i] : ""),
                              kOptionRefused};
            return false;
        }
        (key == "x_hot" ? haveX : haveY) = true;
    }
    // With both or neither enforced here, savePixbuf can tell whether there is a hot spot from x
    // alone.
    if (haveX != haveY) {
        failure = Failure{"", "a hot spot needs both x_hot and y_hot", kOptionRefused};
        return false;
    }
    return true;
}

bool readWhole(const std::string &path, std::string &text, Failure &failure)
{
    FILE *in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        failure = systemFailure(path, "cannot read what was written", errno, FLT_ERR_WRITE);
        return false;
    }
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, got);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    // EIO stands in for the cause, because ferror says only that a read failed.
    if (failed)
        failure = systemFailure(path, "cannot read what was written", EIO, FLT_ERR_WRITE);
    return !failed;
}

} // namespace

std::string outputFileName(FILE *out)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fileno(out));
    struct stat info {};
    // Pipes, sockets and files already unlinked have no name to give. On Linux the link of an
    // unlinked file also reads with " (deleted)" appended, which would otherwise end up in the
    // image's name.
    if (fstat(fileno(out), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink == 0)
        return "";
    char target[4096];
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0 || target[0] != '/')
        return "";
    // readlink writes no terminating null, so the string is built from the returned length.
    return lastComponent(std::string(target, static_cast<size_t>(length)));
}

bool saveOptionKnown(const char *key)
{
    return key != nullptr && (std::strcmp(key, "x_hot") == 0 || std::strcmp(key, "y_hot") == 0);
}

// The module writes to a private file first, and the text reaches sink only once the save has been
// checked and any hot spot lines worked out. A failure before that leaves the sink without a byte;
// one in the sink itself can leave part of the text there.
bool savePixbuf(TextSink sink, void *context, const std::string &outName, GdkPixbuf *pixbuf, char **keys,
                char **values, Failure &failure)
{
    const FilterEntries *module = filterModule(failure);
    if (module == nullptr)
        return false;
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
        gdk_pixbuf_get_n_channels(pixbuf) < 3) {
        failure = Failure{"", "the XBM writer takes 8-bit RGB pixbufs", kOptionRefused};
        return false;
    }
    const int32_t width = gdk_pixbuf_get_width(pixbuf);
    const int32_t height = gdk_pixbuf_get_height(pixbuf);
    // -1 stands for no hot spot; parseCoordinate never yields a negative number, so the two cannot
    // be confused.
    int64_t x = -1;
    int64_t y = -1;
    const std::string fileName = imageFileName("", "", outName);
    // The checks run left to right and stop at the first refusal, so the hot spot is compared only
    // with a size already accepted.
    if (!readOptions(keys, values, x, y, failure) || !checkPositiveSize(fileName, width, height, failure) ||
        !checkFitsXbm(fileName, width, height, failure) ||
        (x >= 0 && !checkHotSpotInside(fileName, x, y, width, height, failure)))
        return false;

    PrivateFile file;
    if (!file.make(fileName, failure))
        return false;
    PixbufSupplier supplier(pixbuf);
    // A buffered write can fail where the module never looks, in hostClose,
    // so the kernel is asked after the save, as encode does.
    hostTakeWriteFailure(nullptr);
    hostBufferWrites(kSaveBufferSize);
    const SaveOutcome saved = saveRows(*module, file.path().c_str(), fileName, width, height, false, supplier);
    // Buffering is switched off before any result is looked at, so none of the returns below can
    // leave it on for a later save.
    hostBufferWrites(0);
    int32_t writeError = 0;
    const bool writeFailed = hostTakeWriteFailure(&writeError) != 0;
    // More than one of these failures can hold at once, and the order decides which is reported:
    // the host's own, then a failed write with its system error, then the module's status.
    if (saved.hostFailed) {
        failure = saved.failure;
        return false;
    }
    if (writeFailed) {
        failure = systemFailure(fileName, "cannot write the output", writeError, FLT_ERR_WRITE);
        return false;
    }
    if (saved.status != FLT_SUCCESS) {
        failure = statusFailure(fileName, saved.status);
        return false;
    }
    // A success status is not enough: the module must also have asked for every row, or the text
    // would be short.
    if (saved.rowsServed != height) {
        failure = shortSaveFailure(fileName, saved.rowsServed, height);
        return false;
    }

    std::string text;
    if (!readWhole(file.path(), text, failure))
        return false;
    // Without a hot spot the split is at the end, so the first sink call takes the whole text and
    // the other two pass zero bytes. With an offset of 40 in a text of 200 bytes, the sink gets 40
    // bytes, the hot spot lines, then the remaining 160.
    size_t split = text.size();
    std::string lines;
    if (x >= 0) {
        HotSpotLines hot;
        if (!hotSpotLines(fileName, reinterpret_cast<const unsigned char *>(text.data()), text.size(), x, y, hot,
                          failure))
            return false;
        split = hot.offset;
        lines = hot.lines;
    }
    // Cleared so that a sink failing without setting errno is reported as EIO rather than with a
    // stale error.
    errno = 0;
    if (!sink(text.data(), split, context) || !sink(lines.data(), lines.size(), context) ||
        !sink(text.data() + split, text.size() - split, context)) {
        failure = systemFailure(fileName, "cannot write the output", errno != 0 ? errno : EIO, FLT_ERR_WRITE);
        return false;
    }
    return true;
}
