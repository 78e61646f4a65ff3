#include "Output.h"

#include "Fonts.h"
#include "PdfInfoUpdate.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace zv::report {

namespace {

constexpr int kPdfDpi = 1200;

QRectF scaled(const QRectF& r, double f)
{
    return QRectF(r.x() * f, r.y() * f, r.width() * f, r.height() * f);
}

QPageLayout pageLayoutOf(const Document& doc)
{
    const QPageSize size(QSizeF(doc.page.width, doc.page.height), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    return QPageLayout(size, doc.page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void paintText(QPainter& painter, const Item& item, double f)
{
    painter.setFont(toQFont(item.font));
    painter.setPen(item.color);
    const int flags = item.align | Qt::AlignTop | (item.wrap ? Qt::TextWordWrap : Qt::TextSingleLine);
    painter.drawText(scaled(item.rect, f), flags, item.text);
}

void paintPicture(QPainter& painter, const Item& item, double f)
{
    QRectF target = scaled(item.rect, f);
    if (item.keepAspect && !item.image.isNull()) {
        QSizeF size = item.image.size();
        size.scale(target.size(), Qt::KeepAspectRatio);
        target.setSize(size);
    }
    painter.drawImage(target, item.image);
}

} // namespace

void paintPage(QPainter& painter, const Document& doc, int page, double f)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const Item& item : doc.pages.at(size_t(page)).items) {
        switch (item.kind) {
        case Item::Kind::Text: paintText(painter, item, f); break;
        case Item::Kind::Line:
            painter.setPen(QPen(item.color, std::max(item.pen, 0.05) * f));
            painter.drawLine(QPointF(item.rect.left() * f, item.rect.top() * f),
                             QPointF(item.rect.right() * f, item.rect.bottom() * f));
            break;
        case Item::Kind::Box:
            painter.setPen(item.pen > 0 ? QPen(item.color, item.pen * f) : QPen(Qt::NoPen));
            painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(scaled(item.rect, f));
            painter.setBrush(Qt::NoBrush);
            break;
        case Item::Kind::Picture: paintPicture(painter, item, f); break;
        case Item::Kind::Bars:
            painter.setRenderHint(QPainter::Antialiasing, false);
            for (const QRectF& bar : item.bars)
                painter.fillRect(scaled(bar, f), item.color);
            painter.setRenderHint(QPainter::Antialiasing, true);
            break;
        }
    }
    painter.restore();
}

QByteArray toPdf(const Document& doc, const PdfInfo& info)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfDpi);
        writer.setPageLayout(pageLayoutOf(doc));
        writer.setTitle(info.title);
        writer.setCreator(QStringLiteral("Zorvo"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("PDF-filen kunne ikke lages"));
        for (int i = 0; i < int(doc.pages.size()); ++i) {
            if (i > 0)
                writer.newPage();
            paintPage(painter, doc, i, kPdfDpi / 25.4);
        }
        painter.end();
    }
    if (!info.author.isEmpty())
        bytes = withAuthor(bytes, info.author);
    return bytes;
}

void printDocument(const Document& doc, QPrinter& printer)
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(doc));
    printer.setDocName(doc.title.isEmpty() ? doc.name : doc.title);
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Kunne ikke skrive ut på %1").arg(printer.printerName()));
    const double f = printer.resolution() / 25.4;
    for (int i = 0; i < int(doc.pages.size()); ++i) {
        if (i > 0 && !printer.newPage())
            throw ReportError(QStringLiteral("Utskriften på %1 stoppet").arg(printer.printerName()));
        paintPage(painter, doc, i, f);
    }
    painter.end();
}

QString printTo(const Document& doc, const QString& printerName, std::optional<bool> landscape)
{
    QString name = printerName;
    if (name.isEmpty() || !printerNames().contains(name))
        name = defaultPrinterName();
    if (name.isEmpty())
        throw ReportError(QStringLiteral("Det er ingen skriver på denne maskinen"));
    QPrinter printer(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
    Document oriented = doc;
    if (landscape)
        oriented.page.landscape = *landscape;
    printDocument(oriented, printer);
    return name;
}

QStringList printerNames()
{
    return QPrinterInfo::availablePrinterNames();
}

QString defaultPrinterName()
{
    return QPrinterInfo::defaultPrinterName();
}

} // namespace zv::report
