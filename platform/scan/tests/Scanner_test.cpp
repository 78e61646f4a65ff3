// Scanning from SANE's own test scanner into one PDF, as the program does it:
// a page from the flatbed, then another, into a two-page PDF; every sheet of
// the document feeder in one scan; a cancelled scan; and a scanner of the
// tests' own backend that reports a paper jam. Skipped, with the reason,
// where the test scanner is not installed.
#include "scan/ScanPdf.h"
#include "scan/Scanner.h"
#include "scan/testing/SaneTestDevice.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zv::scan;
using zv::scan::testing::SaneTestDevice;

namespace {

class TestScanner : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        device = std::make_unique<SaneTestDevice>();
        if (!device->available())
            GTEST_SKIP() << device->reason().toStdString();
    }

    // "pdfinfo"'s answer for the file: the page count and each page's size.
    static QString PdfInfo(const QString& pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                            QStringLiteral("9"), pdf});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QTemporaryDir dir;
    std::unique_ptr<SaneTestDevice> device;
};

TEST_F(TestScanner, TwoPagesFromTheFlatbedMakeATwoPagePdfOfTheScannedPaper)
{
    Sane sane;
    ScanDevice scanner(sane, SaneTestDevice::name());
    EXPECT_EQ(scanner.choices(kSourceOption),
              (QStringList{QStringLiteral("Flatbed"), QStringLiteral("Automatic Document Feeder")}));
    EXPECT_FALSE(scanner.feedsSheets());
    EXPECT_EQ(scanner.resolution(), 50);
    EXPECT_TRUE(scanner.resolutions().contains(300));

    QVector<ScannedPage> pages = scanner.scan();
    ASSERT_EQ(pages.size(), 1);
    pages += scanner.scan();
    ASSERT_EQ(pages.size(), 2);
    // 80 by 100 mm at 50 dpi.
    EXPECT_EQ(pages[0].image.size(), QSize(157, 196));
    EXPECT_EQ(pages[0].dpi, 50);
    // The grid: ink and paper both.
    const QImage grey = pages[1].image.convertToFormat(QImage::Format_Grayscale8);
    int dark = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            dark += qGray(grey.pixel(x, y)) < 128;
    EXPECT_GT(dark, 0);
    EXPECT_LT(dark, grey.width() * grey.height());

    const QString pdf = dir.filePath(QStringLiteral("A2600012.PDF"));
    WritePagesToPdf(pages, pdf);
    const QString info = PdfInfo(pdf);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    // Each page is the paper the scan covered: 157 and 196 pixels at 50 dpi in points.
    EXPECT_EQ(info.count(QRegularExpression(QStringLiteral("size:\\s+226(\\.0\\d)? x 282(\\.2\\d)? pts"))), 2)
        << info.toStdString();
}

TEST_F(TestScanner, TheFeederGivesEverySheetItHoldsInOneScan)
{
    Sane sane;
    ScanDevice scanner(sane, SaneTestDevice::name());
    scanner.setChoice(kSourceOption, QStringLiteral("Automatic Document Feeder"));
    scanner.setResolution(25);
    ASSERT_TRUE(scanner.feedsSheets());
    const QVector<ScannedPage> pages = scanner.scan();
    ASSERT_EQ(pages.size(), 10);
    EXPECT_EQ(pages[9].image.size(), QSize(78, 98));
    EXPECT_EQ(pages[9].dpi, 25);
}

TEST_F(TestScanner, ACancelledScanKeepsThePagesReadBeforeAndFreesTheScanner)
{
    Sane sane;
    ScanDevice scanner(sane, SaneTestDevice::name());
    scanner.setChoice(kSourceOption, QStringLiteral("Automatic Document Feeder"));
    scanner.setResolution(25);
    // The user cancels while the third sheet comes in.
    const QVector<ScannedPage> pages = scanner.scan([](int done) { return done < 2; });
    EXPECT_EQ(pages.size(), 2);
    scanner.setChoice(kSourceOption, QStringLiteral("Flatbed"));
    EXPECT_EQ(scanner.scan().size(), 1);
}

TEST_F(TestScanner, AScannerErrorIsToldInNorwegianAndNoPdfIsLeft)
{
    // A scanner whose paper jams on every read. (SANE's test scanner can say
    // so too, but its reader thread is then cancelled while it starts, which
    // may leave the process hanging.)
    SaneTestDevice::addBackend("zvjam", ZV_SANE_TEST_BACKENDS);
    Sane sane;
    ScanDevice scanner(sane, QStringLiteral("zvjam:jam"));
    try {
        scanner.scan();
        ADD_FAILURE() << "a jammed scanner scanned";
    } catch (const ScanError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Skanningen stoppet.\rPapiret har satt seg fast i skanneren."));
    }
    EXPECT_THROW(WritePagesToPdf({}, dir.filePath(QStringLiteral("tom.pdf"))), ScanError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("tom.pdf"))));
}

TEST_F(TestScanner, AnUnknownScannerIsNamedInTheMessage)
{
    Sane sane;
    try {
        ScanDevice scanner(sane, QStringLiteral("test:7"));
        ADD_FAILURE() << "opened a scanner that is not there";
    } catch (const ScanError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Kunne ikke åpne skanneren test:7."))) << e.message().toStdString();
    }
}

} // namespace
