// SPDX-License-Identifier: MIT
// QImageReader::read on one file, with the plugins of the one folder in
// QT_PLUGIN_PATH alone (none installed on the system is seen: the
// built-in reader when that folder is empty), for Qt 6 and Qt 5:
//
//   xbm_bench_qtN time FILE COUNT   COUNT reads, each one's seconds
//   xbm_bench_qtN peak FILE         the resident growth of one read
//
// Both report the first image's checksum and its format, which tells the
// readers apart (the plugin gives Format_Mono). Qt 6's allocation limit is
// lifted: its built-in reader refuses 8000x8000 under the default one.
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "inputs.h"
#include "toolkit_child.h"

namespace {

QImage load(const QString &path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        std::fprintf(stderr, "xbm_bench_qt: %s: %s\n", qPrintable(path), qPrintable(reader.errorString()));
    return image;
}

const char *formatName(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
        return "Format_Mono";
    case QImage::Format_MonoLSB:
        return "Format_MonoLSB";
    default:
        return "another format";
    }
}

void report(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const int32_t rowBytes = (grey.width() + 7) / 8;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    uint64_t checksum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        std::memset(row.data(), 0, row.size());
        const uchar *pixel = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (pixel[x] < 128)
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        checksum = bench::foldRow(checksum, row.data(), rowBytes);
    }
    bench::reportImage(formatName(image.format()), image.width(), image.height(), checksum);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QString folder = qEnvironmentVariable("QT_PLUGIN_PATH");
    QCoreApplication::setLibraryPaths(folder.isEmpty() ? QStringList() : QStringList{folder});
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6's built-in reader refuses the 8000x8000 file under the default
    // limit of 128 MB; lifted for both readers alike.
    QImageReader::setAllocationLimit(0);
#endif
    if (argc == 4 && std::strcmp(argv[1], "time") == 0) {
        const QString path = QString::fromLocal8Bit(argv[2]);
        const long count = std::strtol(argv[3], nullptr, 10);
        for (long i = 0; i < count; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const QImage image = load(path);
            const double seconds = bench::secondsSince(start);
            if (image.isNull())
                return 1;
            if (i == 0)
                report(image);
            std::printf("seconds %.9f\n", seconds);
        }
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "peak") == 0) {
        const long before = bench::statusKiB("VmRSS");
        if (!bench::resetPeak()) {
            std::fprintf(stderr, "xbm_bench_qt: cannot reset the peak (/proc/self/clear_refs)\n");
            return 1;
        }
        const QImage image = load(QString::fromLocal8Bit(argv[2]));
        const long peak = bench::statusKiB("VmHWM");
        if (image.isNull())
            return 1;
        report(image);
        std::printf("image_bytes %lld\ngrowth_kib %ld\n", static_cast<long long>(image.sizeInBytes()),
                    peak - before);
        return 0;
    }
    std::fprintf(stderr, "usage: xbm_bench_qtN time FILE COUNT | peak FILE\n");
    return 2;
}
