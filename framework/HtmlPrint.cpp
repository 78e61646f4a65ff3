#include "HtmlPrint.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <memory>
#include <stdexcept>

namespace zv::html {

namespace {

constexpr double kScreenDpi = 96;
// 2 cm, in 96-dpi pixels: the margins Qt gives a printed page.
constexpr double kMargin = 2 / 2.54 * kScreenDpi;
// Half of what the text layout can place, in the printer's pixels.
constexpr double kSafeHeight = (1 << 24);
// A table drawn 100 % wide stands out by its border; a page is wider than its
// paper only past this.
constexpr double kSlack = 0.01;

bool Fits(double width, double paper) { return width <= paper * (1 + kSlack) + 1; }

// A copy of `page` laid out on `device`, its words never broken: a word wider
// than its column makes the page wider instead, so that a page that does not
// fit can be seen and printed otherwise.
std::unique_ptr<QTextDocument> Clone(const QTextDocument& page, QPaintDevice* device, double margin)
{
    std::unique_ptr<QTextDocument> doc(page.clone());
    for (QTextBlock from = page.firstBlock(), to = doc->firstBlock(); from.isValid() && to.isValid();
         from = from.next(), to = to.next())
        to.layout()->setFormats(from.layout()->formats());
    doc->documentLayout()->setPaintDevice(device);
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    doc->setDefaultTextOption(option);
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setMargin(margin);
    doc->rootFrame()->setFrameFormat(frame);
    return doc;
}

QImage ScreenDevice()
{
    QImage screen(1, 1, QImage::Format_RGB32);
    screen.setDotsPerMeterX(qRound(kScreenDpi / 0.0254));
    screen.setDotsPerMeterY(qRound(kScreenDpi / 0.0254));
    return screen;
}

// The printable area of `printer` in `orientation`, in 96-dpi pixels.
QSizeF PaperOf(QPrinter& printer, QPageLayout::Orientation orientation)
{
    printer.setPageOrientation(orientation);
    return printer.pageRect(QPrinter::DevicePixel).size() * (kScreenDpi / printer.logicalDpiY());
}

// Where the page number of a page stands, and in which font.
struct Numbering {
    QFont font;
    QPointF foot; // the number's right end and base line, in device pixels
};

// Paints `doc`'s pages (each `body` high in the layout's units, drawn
// `scale` times larger on the printer).
PrintResult PaintPages(QTextDocument& doc, QSizeF body, double scale, const Numbering& numbers, QPrinter& printer,
                       const PageProgress& progress)
{
    const int pages = doc.pageCount();
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("the printer cannot be opened");
    const QFontMetricsF metrics(numbers.font, &printer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer.newPage())
            throw std::runtime_error("the printer refused a new page");
        const QRectF view(QPointF(0, i * body.height()), body);
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        // Not the desktop's text colour: paper is white.
        context.palette.setColor(QPalette::Text, Qt::black);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        const QString number = QString::number(i + 1);
        painter.setFont(numbers.font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(qRound(numbers.foot.x() - metrics.horizontalAdvance(number)), qRound(numbers.foot.y())),
                         number);
        if (progress && !progress(i + 1, pages)) {
            printer.abort();
            painter.end();
            return PrintResult::Cancelled;
        }
    }
    painter.end();
    return PrintResult::Printed;
}

} // namespace

PaperChoice ChoosePaper(QPageLayout::Orientation asked, bool orientationChosen, QSizeF paper,
                        const std::function<double(double)>& widthAt)
{
    if (Fits(widthAt(paper.width()), paper.width()))
        return {asked, 1};
    PaperChoice choice{asked, 1};
    double width = paper.width();
    if (!orientationChosen && paper.height() > paper.width()) {
        choice.orientation = asked == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait;
        width = paper.height();
        if (Fits(widthAt(width), width))
            return choice;
    }
    // As wide as the widest words need, a few times over: a table drawn at
    // a share of the paper grows with it.
    double laidOut = width;
    for (int round = 0; round < 4; ++round) {
        const double needed = widthAt(laidOut);
        if (Fits(needed, laidOut)) break;
        laidOut = needed;
    }
    choice.widen = laidOut / width;
    return choice;
}

PrintResult PrintPages(const QTextDocument& page, QPrinter& printer, bool orientationChosen,
                       const PageProgress& progress)
{
    QImage screen = ScreenDevice();
    std::unique_ptr<QTextDocument> doc = Clone(page, &screen, kMargin);
    // Each new page size or margin lays the whole page out again: a year's
    // journal takes seconds. The page is laid out anew only when they change.
    QSizeF laidOn;
    double laidMargin = kMargin;
    const auto layOut = [&](QSizeF size, double margin) {
        if (margin != laidMargin) {
            QTextFrameFormat frame = doc->rootFrame()->frameFormat();
            frame.setMargin(margin);
            doc->rootFrame()->setFrameFormat(frame);
            laidMargin = margin;
            laidOn = QSizeF();
        }
        if (size != laidOn) {
            doc->setPageSize(size);
            laidOn = size;
        }
    };

    // The text area of the paper, both ways round.
    const QPageLayout::Orientation asked = printer.pageLayout().orientation();
    const QSizeF paper = PaperOf(printer, asked);
    const QSizeF text(paper.width() - 2 * kMargin, paper.height() - 2 * kMargin);
    const PaperChoice choice = ChoosePaper(asked, orientationChosen, text, [&](double width) {
        // As high as the paper asked for, so that a page that fits it is laid
        // out once.
        layOut(QSizeF(width + 2 * kMargin, paper.height()), kMargin);
        return doc->size().width() - 2 * kMargin;
    });
    const QSizeF onPaper = PaperOf(printer, choice.orientation);
    const double toPrinter = printer.logicalDpiY() / kScreenDpi;

    // Laid out as on paper `widen` times larger, margins included, then
    // scaled down to the paper.
    const double widen = choice.widen;
    const QSizeF virtualPaper = onPaper * widen;
    layOut(virtualPaper, kMargin * widen);
    const int pages = doc->pageCount();
    const QFont numberFont(page.defaultFont(), &printer);
    const double ascent = QFontMetricsF(numberFont, &printer).ascent();
    const double lift = 5 * printer.logicalDpiY() / 72.0;

    if (widen == 1 && pages * onPaper.height() * toPrinter < kSafeHeight) {
        // At the printer's resolution, as Qt prints a page.
        doc.reset();
        std::unique_ptr<QTextDocument> exact = Clone(page, &printer, kMargin);
        const QSizeF body = printer.pageRect(QPrinter::DevicePixel).size();
        exact->setPageSize(body);
        const Numbering numbers{numberFont, QPointF(body.width() - kMargin * toPrinter,
                                                    body.height() - kMargin * toPrinter + ascent + lift)};
        return PaintPages(*exact, body, 1, numbers, printer, progress);
    }
    const double scale = toPrinter / widen;
    const Numbering numbers{numberFont, QPointF((onPaper.width() - kMargin) * toPrinter,
                                                (onPaper.height() - kMargin) * toPrinter + ascent + lift)};
    return PaintPages(*doc, virtualPaper, scale, numbers, printer, progress);
}

} // namespace zv::html
