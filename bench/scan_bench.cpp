// Scanning figures: what the program does with the pages a scanner sends,
// measured without a scanner:
//   1. the scanner's data made an image (A4 grey, and A4 colour, at 300 dpi);
//   2. a scan of 10 A4 pages at 200 dpi in grey written as one PDF, and 10
//      pages in colour (a document feeder's full load);
//   3. with SANE's test scanner ("test:0", when installed), 10 sheets of
//      80 by 100 mm at 200 dpi read from its feeder and written as one PDF.
// Prints the time of each stage, the PDF's size and the peak memory.
// Usage: scan_bench
#include "scan/ScanFrames.h"
#include "scan/ScanPdf.h"
#include "scan/Scanner.h"
#include "scan/testing/SaneTestDevice.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace zv::scan;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A page of a letter as a scanner sends it: white paper with lines of dark
// marks, a little noise everywhere.
Frame LetterFrame(FrameKind kind, int dpi)
{
    const int width = 210 * dpi * 10 / 254, height = 297 * dpi * 10 / 254;
    const int samples = kind == FrameKind::Rgb ? 3 : 1;
    Frame f{{kind, width * samples, width, 8}, QByteArray(qsizetype(width) * samples * height, '\0')};
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        const bool textLine = (y / (dpi / 6)) % 2 == 1 && y > height / 8 && y < height * 7 / 8;
        uchar* line = reinterpret_cast<uchar*>(f.data.data()) + qsizetype(y) * width * samples;
        for (int x = 0; x < width * samples; ++x) {
            const bool ink = textLine && (x / (samples * dpi / 20)) % 3 != 2 && random.bounded(4) == 0;
            line[x] = uchar(ink ? 30 + random.bounded(40) : 235 + random.bounded(20));
        }
    }
    return f;
}

void Report(const char* what, double secs, const QString& pdf = {})
{
    if (pdf.isEmpty())
        std::printf("%-52s %8.3f s\n", what, secs);
    else
        std::printf("%-52s %8.3f s  %8.1f kB\n", what, secs, QFileInfo(pdf).size() / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;

    for (const auto& [kind, name] : {std::pair{FrameKind::Gray, "grey"}, std::pair{FrameKind::Rgb, "colour"}}) {
        const Frame frame = LetterFrame(kind, 300);
        auto t = Clock::now();
        const QImage image = ImageFromFrames({frame});
        Report(qPrintable(QStringLiteral("A4 %1 at 300 dpi made an image").arg(QString::fromLatin1(name))), seconds(t));
        if (image.isNull())
            return 1;
    }
    for (const auto& [kind, name] : {std::pair{FrameKind::Gray, "grey"}, std::pair{FrameKind::Rgb, "colour"}}) {
        QVector<ScannedPage> pages;
        for (int i = 0; i < 10; ++i)
            pages << ScannedPage{ImageFromFrames({LetterFrame(kind, 200)}), 200};
        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(QString::fromLatin1(name)));
        auto t = Clock::now();
        WritePagesToPdf(pages, pdf);
        Report(qPrintable(QStringLiteral("10 A4 pages %1 at 200 dpi written as one PDF").arg(QString::fromLatin1(name))),
               seconds(t), pdf);
    }
    const testing::SaneTestDevice device;
    if (device.available()) {
        Sane sane;
        ScanDevice scanner(sane, testing::SaneTestDevice::name());
        scanner.setChoice(kSourceOption, QStringLiteral("Automatic Document Feeder"));
        scanner.setResolution(200);
        auto t = Clock::now();
        const QVector<ScannedPage> pages = scanner.scan();
        const QString pdf = dir.filePath(QStringLiteral("test.pdf"));
        WritePagesToPdf(pages, pdf);
        Report(qPrintable(QStringLiteral("%1 sheets from the test scanner's feeder to PDF").arg(pages.size())), seconds(t), pdf);
    } else {
        std::printf("SANE's test scanner: %s\n", qPrintable(device.reason()));
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory %.1f MB\n", usage.ru_maxrss / 1024.0);
    return 0;
}
