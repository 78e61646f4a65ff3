#include "ScanPdf.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace zv::scan {

namespace {

// A page whose scanner gave no resolution is taken as scanned at 200 dpi.
constexpr int kAssumedDpi = 200;

// The paper the page covered, in points.
QSizeF PaperOf(const ScannedPage& page)
{
    const int dpi = page.dpi > 0 ? page.dpi : kAssumedDpi;
    return QSizeF(page.image.width() * 72.0 / dpi, page.image.height() * 72.0 / dpi);
}

} // namespace

void WritePagesToPdf(const QVector<ScannedPage>& pages, const QString& path)
{
    if (pages.isEmpty())
        throw ScanError(QStringLiteral("Ingen sider ble skannet."));
    const QString cannot = QStringLiteral("Kunne ikke skrive %1.").arg(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw ScanError(cannot + QLatin1Char('\r') + file.errorString());
    {
        QPdfWriter pdf(&file);
        // The painter works in points; each image keeps every pixel it was
        // scanned with and is drawn to its paper size.
        pdf.setResolution(72);
        pdf.setCreator(QStringLiteral("Zorvo"));
        pdf.setTitle(QFileInfo(path).completeBaseName());
        QPainter painter;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const ScannedPage& page = pages[i];
            const QSizeF paper = PaperOf(page);
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            pdf.setPageSize(QPageSize(paper, QPageSize::Point, QString(), QPageSize::ExactMatch));
            if (i == 0) {
                if (!painter.begin(&pdf))
                    throw ScanError(cannot);
            } else if (!pdf.newPage()) {
                throw ScanError(cannot);
            }
            painter.drawImage(QRectF(QPointF(0, 0), paper), page.image);
        }
        painter.end();
    }
    if (!file.commit())
        throw ScanError(cannot + QLatin1Char('\r') + file.errorString());
}

} // namespace zv::scan
