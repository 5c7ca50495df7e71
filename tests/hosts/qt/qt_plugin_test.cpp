// SPDX-License-Identifier: MIT
// The plugin as Qt programs use it: QImageReader and QImageWriter, the
// plugin found through QT_PLUGIN_PATH, held to xbmtool's pixels, words and
// bytes and to libX11's hot spots.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pinned_files.h"
#include "x11_hot_spot.h"

namespace {

struct Pbm {
    int width = 0;
    int height = 0;
    QByteArray rows; // ceil(width / 8) bytes a row, a set bit black
};

// A raw PBM (P4) as xbmtool decode writes it.
bool parsePbm(const QByteArray &bytes, Pbm &pbm)
{
    int read = 0;
    if (std::sscanf(bytes.constData(), "P4 %d %d%n", &pbm.width, &pbm.height, &read) != 2)
        return false;
    pbm.rows = bytes.mid(read + 1);
    return pbm.rows.size() == static_cast<qsizetype>((pbm.width + 7) / 8) * pbm.height;
}

struct ProgramRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

ProgramRun run(const QString &program, const QStringList &arguments, const QProcessEnvironment *environment = nullptr)
{
    QProcess process;
    if (environment != nullptr)
        process.setProcessEnvironment(*environment);
    process.start(program, arguments);
    ProgramRun result;
    if (!process.waitForFinished(60000))
        return result;
    result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

ProgramRun tool(const QStringList &arguments)
{
    return run(QStringLiteral(XBMQT_TOOL), arguments);
}

QString source(const char *relative)
{
    return QStringLiteral(XBMQT_SOURCE_DIR "/") + QLatin1String(relative);
}

// Every good file of the tree and the pinned X11 bitmaps.
std::vector<QString> goodFiles()
{
    std::vector<QString> files;
    const QDir good(source("tests/data/good"));
    for (const QString &name : good.entryList({QStringLiteral("*.xbm")}, QDir::Files, QDir::Name))
        files.push_back(good.filePath(name));
    const PinnedFiles pinned = pinnedFilesIn(XBMQT_X11_BITMAP_DIR, XBMQT_AGREEMENT_MANIFEST, "x11");
    for (const std::string &path : pinnedPaths(pinned, XBMQT_X11_BITMAP_DIR))
        files.push_back(QString::fromStdString(path));
    return files;
}

std::vector<QString> refusedFiles()
{
    std::vector<QString> files;
    for (const char *folder : {"tests/data/bad", "tests/data/crashers/write"}) {
        const QDir dir(source(folder));
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
            if (name != QLatin1String("MANIFEST"))
                files.push_back(dir.filePath(name));
    }
    return files;
}

QString hotSpotText(int coordinate)
{
    return coordinate == -1 ? QString() : QString::number(coordinate);
}

// What the plugin said through Qt's log, the messages of its category.
QStringList logged;
void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && context.category != nullptr && QLatin1String(context.category) == QLatin1String("xbmflt.qt"))
        logged.append(message);
}

// xbmtool's line for a refused file, less its "xbmtool: " and the hint at
// an option that Qt programs lack.
QString toolWords(const QByteArray &err)
{
    QString line = QString::fromUtf8(err).trimmed();
    line.remove(0, QStringLiteral("xbmtool: ").size());
    line.remove(QStringLiteral("; --lenient reads it as netpbm's xbmtopbm does"));
    return line;
}

void expectPixels(const QImage &image, const Pbm &pbm, const QString &path)
{
    ASSERT_EQ(image.size(), QSize(pbm.width, pbm.height)) << path.toStdString();
    const int rowBytes = (pbm.width + 7) / 8;
    int wrong = 0;
    for (int y = 0; y < pbm.height; ++y)
        for (int x = 0; x < pbm.width; ++x) {
            const int bit = (static_cast<uint8_t>(pbm.rows[y * rowBytes + x / 8]) >> (7 - x % 8)) & 1;
            wrong += image.pixelIndex(x, y) != bit;
        }
    EXPECT_EQ(wrong, 0) << path.toStdString();
}

} // namespace

TEST(QtPlugin, ReadsEveryGoodFileAsTheToolDecodesIt)
{
    const std::vector<QString> files = goodFiles();
    ASSERT_GT(files.size(), 20u);
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        const ProgramRun decoded = tool({QStringLiteral("decode"), path, QStringLiteral("-")});
        Pbm pbm;
        ASSERT_EQ(decoded.code, 0);
        ASSERT_TRUE(parsePbm(decoded.out, pbm));
        // The tree's own pictures (the X10 file's among them) too.
        const QString picture = path.left(path.size() - 4) + QStringLiteral(".pbm");
        if (path.contains(QLatin1String("tests/data/good/"))) {
            QFile expected(picture);
            ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
            EXPECT_EQ(expected.readAll(), decoded.out);
        }

        QImageReader reader(path);
        ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
        EXPECT_EQ(reader.format(), QByteArray("xbm"));
        EXPECT_EQ(reader.size(), QSize(pbm.width, pbm.height)); // before reading
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.format(), QImage::Format_Mono);
        EXPECT_EQ(image.colorTable(), decltype(image.colorTable())({qRgb(255, 255, 255), qRgb(0, 0, 0)}));
        expectPixels(image, pbm, path);

        // libX11 refuses two of the tree's files, which define no hot spot:
        // it takes no values from the brace's line, nor reads a line of 884
        // characters.
        int x = -1;
        int y = -1;
        if (!x11HotSpot(QFile::encodeName(path).constData(), x, y)) {
            EXPECT_TRUE(path.endsWith(QLatin1String("/comment_before_value.xbm")) ||
                        path.endsWith(QLatin1String("/one_line.xbm")));
            x = y = -1;
        }
        EXPECT_EQ(image.text(QStringLiteral("x_hot")), hotSpotText(x));
        EXPECT_EQ(image.text(QStringLiteral("y_hot")), hotSpotText(y));
    }
}

TEST(QtPlugin, RefusesEveryBadFileWithTheToolsWords)
{
    const std::vector<QString> files = refusedFiles();
    ASSERT_GT(files.size(), 10u);
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        const ProgramRun decoded = tool({QStringLiteral("decode"), path, QStringLiteral("-")});
        ASSERT_NE(decoded.code, 0);
        logged.clear();
        QImageReader reader(path, "xbm");
        const QImage image = reader.read();
        EXPECT_TRUE(image.isNull());
        EXPECT_EQ(reader.error(), QImageReader::InvalidDataError);
        EXPECT_EQ(logged.join(QLatin1Char('\n')).toStdString(), toolWords(decoded.err).toStdString());
    }
    qInstallMessageHandler(previous);
}

TEST(QtPlugin, WritesWhatTheToolEncodes)
{
    QDir().mkpath(QStringLiteral(XBMQT_SCRATCH));
    QTemporaryDir scratch(QStringLiteral(XBMQT_SCRATCH "/write-XXXXXX"));
    ASSERT_TRUE(scratch.isValid());
    QDir(scratch.path()).mkdir(QStringLiteral("tool"));
    QDir(scratch.path()).mkdir(QStringLiteral("qt"));
    for (const QString &path : goodFiles()) {
        SCOPED_TRACE(path.toStdString());
        const QString stem = QFileInfo(path).completeBaseName();
        const QString pbm = scratch.filePath(stem + QStringLiteral(".pbm"));
        ASSERT_EQ(tool({QStringLiteral("decode"), path, pbm}).code, 0);
        QImage image = QImageReader(path).read();
        ASSERT_FALSE(image.isNull());

        QStringList encode{QStringLiteral("encode")};
        if (!image.text(QStringLiteral("x_hot")).isEmpty())
            encode << QStringLiteral("--hot-spot")
                   << image.text(QStringLiteral("x_hot")) + QLatin1Char(',') + image.text(QStringLiteral("y_hot"));
        const QString toolOut = scratch.filePath(QStringLiteral("tool/") + stem + QStringLiteral(".xbm"));
        const ProgramRun encoded = tool(encode << pbm << toolOut);
        ASSERT_EQ(encoded.code, 0) << encoded.err.toStdString();

        // QImage::save by the file's suffix, and QImageWriter by name.
        const QString qtOut = scratch.filePath(QStringLiteral("qt/") + stem + QStringLiteral(".xbm"));
        ASSERT_TRUE(image.save(qtOut));
        QFile a(toolOut);
        QFile b(qtOut);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray expected = a.readAll();
        EXPECT_EQ(b.readAll(), expected);
        QFile::remove(qtOut);
        QImageWriter writer(qtOut, "xbm");
        ASSERT_TRUE(writer.write(image)) << writer.errorString().toStdString();
        b.close();
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        EXPECT_EQ(b.readAll(), expected);
    }
}

// Qt's own XBM reader reads a file whose values run out; the module does
// not. That the refusal comes is the proof that the plugin read it, and a
// process without QT_PLUGIN_PATH shows what Qt reads otherwise.
TEST(QtPlugin, IsTheReaderQtPicksOverItsOwn)
{
    const QString truncated = source("tests/data/bad/truncated.xbm");
    EXPECT_TRUE(QImageReader(truncated).read().isNull());
    EXPECT_TRUE(QImage(truncated).isNull());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_PLUGIN_PATH"));
    const ProgramRun own = run(QCoreApplication::applicationFilePath(), {QStringLiteral("--qt-own-reader"), truncated},
                        &environment);
    EXPECT_EQ(own.code, 0) << own.err.toStdString();
    EXPECT_EQ(own.out, QByteArray("16x3\n"));
}

// A device read once, as a pipe or a socket is.
class OnceThrough : public QIODevice {
  public:
    explicit OnceThrough(const QByteArray &bytes) : bytes_(bytes) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return bytes_.size() - at_ + QIODevice::bytesAvailable(); }

  protected:
    qint64 readData(char *data, qint64 most) override
    {
        const qint64 count = qMin(most, static_cast<qint64>(bytes_.size()) - at_);
        std::memcpy(data, bytes_.constData() + at_, static_cast<size_t>(count));
        at_ += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

  private:
    QByteArray bytes_;
    qint64 at_ = 0;
};

// Not by name: a file with no suffix, and bytes in memory or in a stream,
// are told XBM by the module's own reading of them; the copies the module
// reads are gone when the readers are.
TEST(QtPlugin, KnowsXbmByItsContent)
{
    QDir().mkpath(QStringLiteral(XBMQT_SCRATCH));
    QTemporaryDir temporary(QStringLiteral(XBMQT_SCRATCH "/tmp-XXXXXX"));
    ASSERT_TRUE(temporary.isValid());
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const QString path = source("tests/data/good/hand_crlf.xbm");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QImage expected = QImageReader(path).read();
    ASSERT_FALSE(expected.isNull());

    QDir().mkpath(QStringLiteral(XBMQT_SCRATCH));
    const QString bare = QStringLiteral(XBMQT_SCRATCH "/no_suffix");
    QFile::remove(bare);
    ASSERT_TRUE(QFile::copy(path, bare));
    QImageReader named(bare);
    EXPECT_EQ(named.format(), QByteArray("xbm"));
    const QImage fromBare = named.read();
    EXPECT_EQ(fromBare.format(), QImage::Format_Mono); // Qt's own reader gives MonoLSB
    EXPECT_EQ(fromBare, expected);

    QBuffer buffer;
    buffer.setData(bytes);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    QImageReader inMemory(&buffer);
    EXPECT_EQ(inMemory.format(), QByteArray("xbm"));
    const QImage read = inMemory.read();
    EXPECT_EQ(read.format(), QImage::Format_Mono);
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read.text(QStringLiteral("x_hot")), expected.text(QStringLiteral("x_hot")));

    {
        OnceThrough stream(bytes);
        ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
        QImageReader fromStream(&stream);
        EXPECT_EQ(fromStream.format(), QByteArray("xbm"));
        const QImage streamed = fromStream.read();
        EXPECT_EQ(streamed.format(), QImage::Format_Mono);
        EXPECT_EQ(streamed, expected);
    }
    EXPECT_EQ(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    qunsetenv("TMPDIR");

    QBuffer png;
    png.setData(QByteArray("\x89PNG\r\n\x1a\n", 8));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    EXPECT_NE(QImageReader(&png).format(), QByteArray("xbm"));
}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 3 && QLatin1String(argv[1]) == QLatin1String("--qt-own-reader")) {
        // No plugin folder at all, an installed plugin's included: Qt's
        // built-in handlers alone.
        QCoreApplication::setLibraryPaths(QStringList());
        const QImage image = QImageReader(QString::fromLocal8Bit(argv[2]), "xbm").read();
        if (image.isNull())
            return 1;
        std::printf("%dx%d\n", image.width(), image.height());
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
