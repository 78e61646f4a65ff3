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
// Pages up to this many are laid out again at the printer's resolution;
// a longer one (a list of thousands of rows, where that takes as long again
// as the rest of the print) is printed as laid out, scaled to the printer.
constexpr int kExactPages = 20;
// A table drawn 100 % wide stands out by its border; a page is wider than its
// paper only past this.
constexpr double kSlack = 0.01;

bool Fits(double width, double paper) { return width <= paper * (1 + kSlack) + 1; }

// Readies `doc` to be laid out on `device`, its words never broken: a word
// wider than its column makes the page wider instead, so that a page that
// does not fit can be seen and printed otherwise.
void Ready(QTextDocument& doc, QPaintDevice* device, double margin)
{
    doc.documentLayout()->setPaintDevice(device);
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(option);
    QTextFrameFormat frame = doc.rootFrame()->frameFormat();
    frame.setMargin(margin);
    doc.rootFrame()->setFrameFormat(frame);
}

// Thrown inside the layout when the user has stopped the print.
struct Stopped {};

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

void KeepLettersApart(QTextDocument& page)
{
    QFont font = page.defaultFont();
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::PreferNoShaping));
    page.setDefaultFont(font);
}

PrintResult PrintPages(const PageMaker& make, QPrinter& printer, bool orientationChosen, const PageProgress& progress,
                       const Aside& aside)
{
    PrintResult result = PrintResult::Cancelled;
    // The paper both ways round, read here: until the page is laid out the
    // work touches nothing of the caller's, so a stopped print need not wait
    // for a layout of many seconds to end.
    const QPageLayout::Orientation asked = printer.pageLayout().orientation();
    const QPageLayout::Orientation other = asked == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QSizeF paperOther = PaperOf(printer, other);
    const QSizeF paper = PaperOf(printer, asked);
    const double toPrinter = printer.logicalDpiY() / kScreenDpi;
    // Made, laid out and painted in one thread: a laid-out page holds the
    // fonts of the thread that laid it out. What it uses before it claims the
    // caller is its own (copied in).
    const AsideWork print = [make, asked, paper, paperOther, toPrinter, orientationChosen, &printer, &progress,
                             &result](const StopFlag& stop, const Claim& claim) {
        const auto check = [&stop] {
            if (stop) throw Stopped{};
        };
        QImage screen = ScreenDevice();
        const std::unique_ptr<QTextDocument> doc = make();
        KeepLettersApart(*doc);
        Ready(*doc, &screen, kMargin);
        check();
        // Each new page size or margin lays the whole page out again: a
        // year's journal takes seconds. The page is laid out anew only when
        // they change, and the user may stop between layouts.
        QSizeF laidOn;
        double laidMargin = kMargin;
        const auto layOut = [&](QSizeF size, double margin) {
            check();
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
        const QSizeF text(paper.width() - 2 * kMargin, paper.height() - 2 * kMargin);
        const PaperChoice choice = ChoosePaper(asked, orientationChosen, text, [&](double width) {
            // As high as the paper it would go on (turned when it is wider
            // than the paper asked for), so that a page that fits it is
            // laid out once.
            const bool turned = !orientationChosen && width > text.width() + 1 && paper.height() > paper.width();
            layOut(QSizeF(width + 2 * kMargin, turned ? paper.width() : paper.height()), kMargin);
            const double laid = doc->size().width() - 2 * kMargin;
            check();
            return laid;
        });
        const QSizeF onPaper = choice.orientation == asked ? paper : paperOther;

        // Laid out as on paper `widen` times larger, margins included, then
        // scaled down to the paper.
        const double widen = choice.widen;
        const QSizeF virtualPaper = onPaper * widen;
        layOut(virtualPaper, kMargin * widen);
        const int pages = doc->pageCount();
        check();
        // From here on the printer is painted on.
        if (!claim())
            return;
        printer.setPageOrientation(choice.orientation);
        const QFont numberFont(doc->defaultFont(), &printer);
        const double ascent = QFontMetricsF(numberFont, &printer).ascent();
        const double lift = 5 * printer.logicalDpiY() / 72.0;
        const auto painted = [&](int done, int total) { return !stop && (!progress || progress(done, total)); };
        if (widen == 1 && pages <= kExactPages && pages * onPaper.height() * toPrinter < kSafeHeight) {
            // At the printer's resolution, as Qt prints a page.
            Ready(*doc, &printer, kMargin);
            const QSizeF body = printer.pageRect(QPrinter::DevicePixel).size();
            doc->setPageSize(body);
            doc->pageCount();
            check();
            const Numbering numbers{numberFont, QPointF(body.width() - kMargin * toPrinter,
                                                        body.height() - kMargin * toPrinter + ascent + lift)};
            result = PaintPages(*doc, body, 1, numbers, printer, painted);
            return;
        }
        const double scale = toPrinter / widen;
        const Numbering numbers{numberFont, QPointF((onPaper.width() - kMargin) * toPrinter,
                                                    (onPaper.height() - kMargin) * toPrinter + ascent + lift)};
        result = PaintPages(*doc, virtualPaper, scale, numbers, printer, painted);
    };
    try {
        if (aside) {
            if (!aside(print))
                return PrintResult::Cancelled;
        } else {
            const StopFlag never{false};
            print(never, [] { return true; });
        }
    } catch (const Stopped&) {
        return PrintResult::Cancelled;
    }
    return result;
}

} // namespace zv::html
