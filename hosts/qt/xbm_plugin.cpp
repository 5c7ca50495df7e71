// SPDX-License-Identifier: MIT
// XBM for Qt programs through the module: fltInfo says what a device holds
// (canRead, the Size option), fltLoad fills a Format_Mono image row by row,
// fltSave writes one. The module reads and writes files by path through the
// host kernel, so a device that is no local file is first copied to a
// private temporary file, and a save goes to a private folder first.
#include "xbm_plugin.h"


#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageIOHandler>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QVariant>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "common/xbm_status.h"
#include "host/host_kernel.h"
#include "xbmhost/hotspot/hot_spot_reader.h"
#include "xbmhost/hotspot/hot_spot_text.h"
#include "xbmhost/module/filter_library.h"
#include "xbmhost/module/row_loading.h"
#include "xbmhost/module/row_saving.h"
#include "xbmhost/module/xbm_facts.h"
#include "xbmhost/naming/image_name.h"
#include "xbmhost/picture/image_limits.h"
#include "xbmhost/picture/luminance.h"
#include "xbmhost/refusals/diagnosis.h"
#include "xbmhost/refusals/failure.h"
#include "xbmhost/system/files.h"

// Set by the build: the module's folder seen from the installed plugin's,
// and the module of the build tree, for a plugin that is not installed.
#ifndef XBMQT_MODULE_FROM_PLUGIN_DIR
#define XBMQT_MODULE_FROM_PLUGIN_DIR "../../../xbmflt"
#endif
#ifndef XBMQT_MODULE_FILE_NAME
#define XBMQT_MODULE_FILE_NAME "libxbmflt.so"
#endif

// Warnings (refusals) by default; QT_LOGGING_RULES turns debug on.
Q_LOGGING_CATEGORY(xbmfltQt, "xbmflt.qt", QtWarningMsg)

namespace {

// What canRead copies of a device it may not consume: the module's header
// lines end far sooner in any real file.
constexpr qint64 kSniffLimit = 1024 * 1024;
// The pieces a device is copied in.
constexpr qint64 kPiece = 64 * 1024;
// Names a device that is no file, in failures.
const char kDeviceName[] = "image data";

const char kAnchor = 0;

// The installed module beside the installed plugin's prefix, else the one
// this plugin was built with.
std::string modulePath()
{
#ifdef XBMQT_BUILT_MODULE
    const char *built = XBMQT_BUILT_MODULE;
#else
    const char *built = nullptr;
#endif
    return modulePathBesidePlugin(&kAnchor, XBMQT_MODULE_FROM_PLUGIN_DIR, XBMQT_MODULE_FILE_NAME, built);
}

struct LoadedModule {
    FilterLibrary library;
    bool opened = false;
    Failure failure;
};

// Opened once, on first use, and kept for the process.
const LoadedModule &module()
{
    static LoadedModule *loaded = [] {
        auto *made = new LoadedModule;
        const std::string path = modulePath();
        made->opened = made->library.open(path, made->failure);
        // Which module a program reads with: QT_LOGGING_RULES="xbmflt.qt.debug=true".
        qCDebug(xbmfltQt).noquote() << "module" << QString::fromStdString(path)
                                    << (made->opened ? "opened" : "not opened");
        return made;
    }();
    return *loaded;
}

QString lineOf(const Failure &failure)
{
    return QString::fromStdString(failure.file + ": " + wordsAndStatus(failure));
}

// The path of a device that is a local file, read from its start; empty
// otherwise.
QString localPath(QIODevice *device)
{
    auto *file = qobject_cast<QFile *>(device);
    if (file == nullptr || file->fileName().isEmpty() || file->fileName().startsWith(QLatin1Char(':')) ||
        device->isSequential() || device->pos() != 0)
        return QString();
    const QFileInfo info(file->fileName());
    return info.isFile() ? file->fileName() : QString();
}

// The text the module reads: the device's own file, or a private copy of
// its bytes, removed when this ends.
class XbmText {
  public:
    // Copies no more than limit bytes (-1: all), leaving the device where it
    // was when consume is false.
    bool take(QIODevice *device, qint64 limit, bool consume, Failure &failure)
    {
        const QString local = localPath(device);
        if (!local.isEmpty()) {
            path_ = QFile::encodeName(local).toStdString();
            name_ = local.toStdString();
            return true;
        }
        auto *file = qobject_cast<QFile *>(device);
        name_ = file != nullptr && !file->fileName().isEmpty() ? file->fileName().toStdString() : kDeviceName;
        // Made with O_EXCL and mode 0600, removed with this object.
        spool_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/xbmflt-qt-XXXXXX"));
        bool copied = spool_->open();
        if (copied && !consume && device->isSequential()) {
            const QByteArray bytes = device->peek(limit < 0 ? kSniffLimit : limit);
            copied = spool_->write(bytes) == bytes.size();
        } else if (copied) {
            // A piece at a time: the text is never held whole.
            const qint64 at = device->pos();
            qint64 left = limit < 0 ? -1 : limit;
            while (copied && left != 0) {
                const QByteArray piece = device->read(left < 0 || left > kPiece ? kPiece : left);
                if (piece.isEmpty())
                    break;
                copied = spool_->write(piece) == piece.size();
                if (left > 0)
                    left -= piece.size();
            }
            if (!consume)
                device->seek(at);
        }
        if (!copied || !spool_->flush()) {
            failure = Failure{name_, "cannot copy the image data to a temporary file: " +
                                         spool_->errorString().toStdString(), FLT_ERR_OPEN};
            return false;
        }
        path_ = QFile::encodeName(spool_->fileName()).toStdString();
        return true;
    }

    const std::string &path() const { return path_; }
    const std::string &name() const { return name_; }

  private:
    std::string path_;
    std::string name_;
    std::unique_ptr<QTemporaryFile> spool_;
};

bool describe(const XbmText &text, XbmFacts &facts, Failure &failure)
{
    const LoadedModule &loaded = module();
    if (!loaded.opened) {
        failure = loaded.failure;
        return false;
    }
    FileLook look;
    if (!lookAtPath(text.path().c_str(), look)) {
        failure = systemFailure(text.name(), "cannot open", errno, FLT_ERR_OPEN);
        return false;
    }
    clearSystemError();
    const int32_t handle = hostOpen(text.path().c_str(), HOST_OPEN_READ_FLAGS, HOST_OPEN_READ_MODE);
    if (handle < 0) {
        const int error = lastSystemError();
        const std::string why = error != 0 ? std::strerror(error) : "the host kernel refused it";
        failure = Failure{text.name(), "cannot open: " + why, FLT_ERR_OPEN};
        return false;
    }
    const bool described = describeOpenXbm(loaded.library.entries(), handle, text.path(), look.bytes,
                                           LenientHint::Omit, facts, failure);
    failure.file = text.name();
    return described;
}

bool sniff(QIODevice *device)
{
    if (device == nullptr || !device->isReadable())
        return false;
    XbmText text;
    XbmFacts facts;
    Failure failure;
    return text.take(device, kSniffLimit, false, failure) && describe(text, facts, failure);
}

// Each row straight into its scan line.
class ImageReceiver : public RowReceiver {
  public:
    explicit ImageReceiver(QImage &image) : image_(image) {}
    uint8_t *rowPlace(int32_t index) override { return image_.scanLine(index); }
    bool rowDone(int32_t, Failure &) override { return true; }

  private:
    QImage &image_;
};

// Rows of a Mono image, a set bit black, or of any other, each pixel black
// when darker than mid-grey once composited on white.
class ImageSupplier : public RowSupplier {
  public:
    explicit ImageSupplier(const QImage &image) : image_(image)
    {
        if (image_.format() == QImage::Format_Mono) {
            const auto colors = image_.colorTable();
            for (int i = 0; i < 2; ++i)
                black_[i] = i < colors.size() && isDark(colors[i]);
        } else {
            image_ = image_.convertToFormat(QImage::Format_ARGB32);
        }
    }

    bool fillRow(int32_t index, uint8_t *row, Failure &) override
    {
        const int width = image_.width();
        const uchar *line = image_.constScanLine(index);
        std::memset(row, 0, static_cast<size_t>(packedRowBytes(width)));
        for (int x = 0; x < width; ++x) {
            bool dark = false;
            if (image_.format() == QImage::Format_Mono)
                dark = black_[(line[x / 8] >> (7 - x % 8)) & 1];
            else
                dark = isDark(reinterpret_cast<const QRgb *>(line)[x]);
            if (dark)
                row[x / 8] = static_cast<uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
        }
        return true;
    }

  private:
    static bool isDark(QRgb pixel)
    {
        const auto full = [](int v) { return static_cast<uint32_t>(v) * 257u; };
        return 2 * compositeLuminance(full(qRed(pixel)), full(qGreen(pixel)), full(qBlue(pixel)),
                                      full(qAlpha(pixel))) < kCompositeWhite;
    }

    QImage image_;
    bool black_[2] = {false, true};
};

class XbmHandler : public QImageIOHandler {
  public:
    bool canRead() const override
    {
        if (!sniff(device()))
            return false;
        setFormat("xbm");
        return true;
    }

    bool read(QImage *image) override
    {
        const bool read = readImage(image);
        // A copy of the device's bytes is kept no longer than the read.
        text_ = XbmText();
        return read;
    }

    bool write(const QImage &image) override;

    bool supportsOption(ImageOption option) const override { return option == Size; }

    QVariant option(ImageOption option) const override
    {
        if (option != Size || !const_cast<XbmHandler *>(this)->describeOnce())
            return QVariant();
        return QSize(facts_.width, facts_.height);
    }

  private:
    bool readImage(QImage *image)
    {
        if (!describeOnce())
            return report();
        QImage made(facts_.width, facts_.height, QImage::Format_Mono);
        if (made.isNull()) {
            failure_ = Failure{text_.name(), "not enough memory for the image", FLT_ERR_ROW_MEMORY};
            return report();
        }
        made.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        ImageReceiver receiver(made);
        const LoadOutcome loaded = loadRows(module().library.entries(), text_.path().c_str(), text_.name(),
                                            facts_.width, facts_.height, receiver);
        if (loaded.hostFailed) {
            failure_ = loaded.failure;
            return report();
        }
        if (loaded.status != FLT_SUCCESS) {
            failure_ = explainLoadFailure(text_.path(), loaded.status, LenientHint::Omit);
            failure_.file = text_.name();
            return report();
        }
        const HotSpot hot = hotSpotOf(text_.path());
        if (hot.x != -1)
            made.setText(QStringLiteral("x_hot"), QString::number(hot.x));
        if (hot.y != -1)
            made.setText(QStringLiteral("y_hot"), QString::number(hot.y));
        *image = made;
        return true;
    }

    bool describeOnce()
    {
        if (!described_) {
            described_ = true;
            readable_ = text_.take(device(), -1, true, failure_) && describe(text_, facts_, failure_);
        }
        return readable_;
    }

    // QImageIOHandler has no way to hand QImageReader its words: they go
    // where Qt's own handlers put theirs, to the log.
    bool report() const
    {
        qCWarning(xbmfltQt).noquote() << lineOf(failure_);
        return false;
    }

    XbmText text_;
    XbmFacts facts_;
    Failure failure_;
    bool described_ = false;
    bool readable_ = false;
};

int hotSpotCoordinate(const QImage &image, const char *key)
{
    bool ok = false;
    const int value = image.text(QLatin1String(key)).toInt(&ok);
    return ok ? value : -1;
}

bool XbmHandler::write(const QImage &image)
{
    const LoadedModule &loaded = module();
    if (!loaded.opened) {
        failure_ = loaded.failure;
        return report();
    }
    // The image is named after the file it goes to, by the module's rule,
    // or "noname" for a device that is no file.
    auto *file = qobject_cast<QFile *>(device());
    const std::string outName =
        file != nullptr && !file->fileName().isEmpty() ? file->fileName().toStdString() : kDeviceName;
    const std::string fileName = imageFileName(
        "", "-", file != nullptr ? QFileInfo(file->fileName()).fileName().toStdString() : std::string());
    const int width = image.width();
    const int height = image.height();
    if (!checkPositiveSize(outName, width, height, failure_) || !checkFitsXbm(outName, width, height, failure_))
        return report();
    const int x = hotSpotCoordinate(image, "x_hot");
    const int y = hotSpotCoordinate(image, "y_hot");
    const bool hot = x != -1 || y != -1;
    if (hot && !checkHotSpotInside(outName, x, y, width, height, failure_))
        return report();

    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/xbmflt-qt-XXXXXX"));
    if (!folder.isValid()) {
        failure_ = Failure{outName, "cannot make a private folder: " + folder.errorString().toStdString(),
                           FLT_ERR_WRITE};
        return report();
    }
    // A bare file name inside a private folder: no folder enters the name.
    const std::string path = QFile::encodeName(folder.path()).toStdString() + "/" + fileName;
    ImageSupplier supplier(image);
    const SaveOutcome saved = saveRows(loaded.library.entries(), path.c_str(), outName, width, height, false,
                                       supplier);
    if (saved.hostFailed) {
        failure_ = saved.failure;
        return report();
    }
    if (saved.status != FLT_SUCCESS) {
        failure_ = statusFailure(outName, saved.status);
        return report();
    }
    if (saved.rowsServed != height) {
        failure_ = shortSaveFailure(outName, saved.rowsServed, height);
        return report();
    }
    QFile written(QString::fromStdString(path));
    if (!written.open(QIODevice::ReadOnly)) {
        failure_ = Failure{outName, "cannot read the saved text: " + written.errorString().toStdString(),
                           FLT_ERR_WRITE};
        return report();
    }
    QByteArray text = written.readAll();
    if (hot) {
        HotSpotLines lines;
        if (!hotSpotLines(outName, reinterpret_cast<const unsigned char *>(text.constData()),
                          static_cast<size_t>(text.size()), x, y, lines, failure_))
            return report();
        text.insert(static_cast<qsizetype>(lines.offset), lines.lines.data(),
                    static_cast<qsizetype>(lines.lines.size()));
    }
    if (device()->write(text) != text.size()) {
        failure_ = Failure{outName, "cannot write the output: " + device()->errorString().toStdString(),
                           FLT_ERR_WRITE};
        return report();
    }
    return true;
}

} // namespace

QImageIOPlugin::Capabilities XbmPlugin::capabilities(QIODevice *device, const QByteArray &format) const
{
    // Asked for XBM by name (or a file's .xbm suffix): read, so that a
    // refusal is the module's, with its words, rather than another reader's
    // guess; the module's sniff tells otherwise.
    if (format == "xbm")
        return CanRead | CanWrite;
    if (!format.isEmpty() || device == nullptr || !device->isOpen())
        return {};
    Capabilities capabilities;
    if (device->isReadable() && sniff(device))
        capabilities |= CanRead;
    return capabilities;
}

QImageIOHandler *XbmPlugin::create(QIODevice *device, const QByteArray &format) const
{
    auto *handler = new XbmHandler;
    handler->setDevice(device);
    handler->setFormat(format.isEmpty() ? QByteArray("xbm") : format);
    return handler;
}
