// Printers for tests that print through the printer path: each "printer"
// writes its print job into a PDF file, with the paper and orientation a real
// printer of that kind has, and the PDF is then read back as a user's eye
// would: the words and where they stand (pdftotext -bbox), the barcodes
// (pdftoppm and zbarimg), and whether anything touches the paper's edge
// (cut off).
//
//   zv::test::PdfPrinters printers(dir.path());
//   zv::report::ScopedPrinters use(printers.shared());
//   ... print on "Zebra ZD420" ...
//   for (const QString& file : printers.files()) {
//       const auto pages = zv::test::pdfWords(file); ...
//   }
//
// Needs zv_report and Qt print support, and poppler-utils and zbar-tools.
#pragma once

#include "report/Output.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <memory>
#include <ostream>
#include <vector>

namespace zv::test {

struct PrinterKind {
    QString name;
    QSizeF paper;          // mm, as the printer describes its paper
    bool landscape = false;
};

inline void PrintTo(const PrinterKind& kind, std::ostream* os)
{
    *os << kind.name.toStdString();
}

// An office printer with A4 paper standing and lying, and the two kinds of
// label printer with 89 x 36 mm labels: one that describes its labels lying
// (89 wide), one that describes them standing (36 wide).
inline std::vector<PrinterKind> printerKinds()
{
    return {{QStringLiteral("A4 stående"), QSizeF(210, 297), false},
            {QStringLiteral("A4 liggende"), QSizeF(210, 297), true},
            {QStringLiteral("Zebra ZD420"), QSizeF(89, 36), false},
            {QStringLiteral("DYMO LabelWriter 450"), QSizeF(36, 89), false}};
}

class PdfPrinters : public zv::report::Printers {
public:
    explicit PdfPrinters(QString folder, std::vector<PrinterKind> kinds = printerKinds())
        : folder_(std::move(folder)), kinds_(std::move(kinds))
    {
    }

    QStringList names() const override
    {
        QStringList n;
        for (const PrinterKind& k : kinds_)
            n << k.name;
        return n;
    }
    QString defaultName() const override { return kinds_.empty() ? QString() : kinds_.front().name; }
    std::unique_ptr<QPrinter> open(const QString& name) const override
    {
        for (const PrinterKind& k : kinds_) {
            if (k.name != name)
                continue;
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setPageSize(QPageSize(k.paper, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
            printer->setPageOrientation(k.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            const QString file = QDir(folder_).filePath(QStringLiteral("%1-%2.pdf").arg(files_.size() + 1).arg(name));
            printer->setOutputFileName(file);
            files_.push_back(file);
            return printer;
        }
        return nullptr;
    }

    // The files of the jobs printed so far, oldest first.
    const std::vector<QString>& files() const { return files_; }
    // Itself, for ScopedPrinters (the caller keeps it alive).
    std::shared_ptr<zv::report::Printers> shared()
    {
        return std::shared_ptr<zv::report::Printers>(this, [](zv::report::Printers*) {});
    }

private:
    QString folder_;
    std::vector<PrinterKind> kinds_;
    mutable std::vector<QString> files_;
};

inline QByteArray runTool(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000))
        return {};
    return p.readAllStandardOutput();
}

struct PdfWord {
    QRectF box;   // points, from the page's top-left corner
    QString text;
};

struct PdfPage {
    QSizeF size;  // points
    std::vector<PdfWord> words;
};

// The pages of a PDF with their words, as pdftotext finds them.
inline std::vector<PdfPage> pdfWords(const QString& file)
{
    std::vector<PdfPage> pages;
    QXmlStreamReader xml(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}));
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            pages.push_back({QSizeF(a.value(QLatin1String("width")).toDouble(), a.value(QLatin1String("height")).toDouble()), {}});
        } else if (xml.name() == QLatin1String("word") && !pages.empty()) {
            const QPointF from(a.value(QLatin1String("xMin")).toDouble(), a.value(QLatin1String("yMin")).toDouble());
            const QPointF to(a.value(QLatin1String("xMax")).toDouble(), a.value(QLatin1String("yMax")).toDouble());
            pages.back().words.push_back({QRectF(from, to), xml.readElementText()});
        }
    }
    return pages;
}

// The text of a PDF as pdftotext reads it (in reading order).
inline QString pdfText(const QString& file)
{
    return QString::fromUtf8(runTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}));
}

// The barcodes a scanner reads on the pages printed at 300 dpi.
inline QStringList decodeBarcodes(const QString& file)
{
    QTemporaryDir dir;
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                         QStringLiteral("-png"), file, dir.filePath(QStringLiteral("side"))});
    QStringList codes;
    for (const QString& png : QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name)) {
        const QString out = QString::fromUtf8(
            runTool(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), dir.filePath(png)}));
        for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            codes << line.trimmed();
    }
    return codes;
}

// The pages (1-based) on which something dark touches the paper's edge, seen
// at 50 dpi: what a printer would cut.
inline std::vector<int> pagesInkedAtTheEdge(const QString& file)
{
    QTemporaryDir dir;
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-gray"), file,
                                         dir.filePath(QStringLiteral("side"))});
    std::vector<int> inked;
    const QStringList images = QDir(dir.path()).entryList({QStringLiteral("*.pgm")}, QDir::Files, QDir::Name);
    for (int i = 0; i < images.size(); ++i) {
        QFile f(dir.filePath(images[i]));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // P5, width, height, maximum, then the pixels a byte each.
        const QByteArray data = f.readAll();
        const QRegularExpression head(QStringLiteral("^P5\\s+(\\d+)\\s+(\\d+)\\s+(\\d+)\\s"));
        const auto m = head.match(QString::fromLatin1(data.left(64)));
        if (!m.hasMatch())
            continue;
        const int w = m.captured(1).toInt(), h = m.captured(2).toInt();
        const QByteArray px = data.mid(m.capturedLength());
        const auto dark = [&](int x, int y) { return uchar(px.at(y * w + x)) < 160; };
        bool edge = false;
        for (int x = 0; x < w && !edge; ++x)
            edge = dark(x, 0) || dark(x, h - 1);
        for (int y = 0; y < h && !edge; ++y)
            edge = dark(0, y) || dark(w - 1, y);
        if (edge)
            inked.push_back(i + 1);
    }
    return inked;
}

} // namespace zv::test
