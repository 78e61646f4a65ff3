/*
 * Turns pages of laid-out items into device output: a painter, a PDF or a printer. paintPage draws
 * one page at a given number of dots per millimetre, sending text through TextPainter, which
 * batches it into glyph runs and paints it over the other items. writePdf runs every page through
 * paintPage into a QPdfWriter that writes through PdfTee, then appends an author update built from
 * the bytes the tee kept; toPdf and savePdf only choose the device. printDocument sets up a
 * QPrinter, lets placeOnPaper decide turning and scaling, and paints the chosen page range.
 * Printers::current answers with whatever a ScopedPrinters has put in printersSlot, or with the
 * system's printers.
 */
#include "Output.h"

#include "Fonts.h"
#include "PdfInfoUpdate.h"

#include <QDir>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cmath>
#include <map>

namespace zv::report {

namespace {

// Gives writePdf a factor of 1200 / 25.4, about 47.24 dots per millimetre.
constexpr int kPdfDpi = 1200;
constexpr double kFitSlack = 0.5;   // mm a printer's paper may differ from the layout's

// Millimetres to device dots, every coordinate times the same factor: a 10 mm wide box at 1200 dpi
// becomes about 472 dots wide.
QRectF scaled(const QRectF& r, double f)
{
    return QRectF(r.x() * f, r.y() * f, r.width() * f, r.height() * f);
}

QPageSize pageSizeOf(const PageSetup& page)
{
    // FuzzyMatch lets a size within Qt's tolerance of a standard paper be taken as that standard
    // size.
    return QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
}

QPageLayout pageLayoutOf(const PageSetup& page)
{
    // Zero margins put the device's 0,0 at the paper's corner, which is where scaled() measures
    // every item position from.
    return QPageLayout(pageSizeOf(page), page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// ---- text

// Text is drawn as runs of glyphs in the font's own advances, the way the
// engine measured it; the texts of one font and colour on a page go out in
// one run, which makes a PDF of many pages several times quicker to write
// than text laid out item by item.
//
// With `wholeDots` each letter stands on a whole dot of the device: a PDF
// writes every letter's place as a number, and a whole one is a few digits
// where a fraction takes up to ten, so the file is smaller and quicker to
// write. At a PDF's 1200 dots an inch no eye sees the difference (at most
// 0.01 mm); on the screen it would, so the preview keeps the fractions.
class TextPainter {
public:
    TextPainter(double dotsPerMm, bool wholeDots) : f_(dotsPerMm), whole_(wholeDots) {}

    // Each line of the item starts one line height below the last; a line the glyph runs cannot
    // take is kept whole for drawText in draw().
    void add(const Item& item)
    {
        if (item.text.isEmpty())
            return;
        const int font = fontIndex(item.font);
        const QStringList lines = item.wrap ? wrapText(item.font, item.text, item.rect.width()) : QStringList{item.text};
        const double lineHeight = lineHeightMm(item.font) * f_;
        const QRectF box = scaled(item.rect, f_);
        for (int i = 0; i < lines.size(); ++i) {
            const double top = box.top() + i * lineHeight;
            // The first line is always kept. A later one is dropped when it would end more than
            // half a dot below the box: a 12 mm box with 5 mm lines keeps lines at 0 and 5 mm, but
            // not one at 10 mm.
            if (item.wrap && i > 0 && top + lineHeight > box.bottom() + 0.5)
                break;   // a wrapping box never grows
            if (!addLine(font, item, lines[i], box, top))
                fallback_.push_back({item, lines[i], QRectF(box.left(), top, box.width(), lineHeight)});
        }
    }

    void draw(QPainter& painter)
    {
        // Positions are already absolute device points, so each run is drawn from the origin; runs
        // go out in key order, by font index, colour and underline.
        for (auto& [key, run] : runs_) {
            if (run.glyphs.isEmpty())
                continue;
            QGlyphRun glyphs;
            glyphs.setRawFont(run.font);
            glyphs.setGlyphIndexes(run.glyphs);
            glyphs.setPositions(run.positions);
            glyphs.setUnderline(run.underline);
            painter.setPen(run.color);
            painter.drawGlyphRun(QPointF(0, 0), glyphs);
        }
        for (const Fallback& fb : fallback_) {
            QFont font = toQFont(fb.item.font);
            painter.setFont(font);
            painter.setPen(fb.item.color);
            painter.drawText(fb.box, fb.item.align | Qt::AlignTop | Qt::TextSingleLine, fb.text);
        }
    }

private:
    struct Run {
        QRawFont font;
        QColor color;
        bool underline = false;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    struct Fallback {
        Item item;
        QString text;
        QRectF box;
    };

    // Looks up the style in this painter's own list first. Raw fonts are shared between painters
    // through a static cache keyed by family, bold, italic and pixel size. Underline is left out
    // of the key because the glyph run draws it. Points become dots as size × f × 25.4 / 72: 10 pt
    // at 1200 dpi is about 166.7 pixels.
    int fontIndex(const FontSpec& style)
    {
        for (size_t i = 0; i < fonts_.size(); ++i)
            if (fonts_[i].first == style)
                return int(i);
        static QHash<QString, QRawFont> made;   // by family, style and pixel size
        const double pixels = style.size * f_ * 25.4 / 72.0;
        const QString key = QStringLiteral("%1|%2|%3|%4").arg(style.family).arg(style.bold).arg(style.italic).arg(pixels);
        auto it = made.find(key);
        if (it == made.end()) {
            // Each zoom step of the preview asks for new sizes: keep a few.
            if (made.size() > 64)
                made.clear();
            QRawFont raw = QRawFont::fromFont(toQFont(style));
            raw.setPixelSize(pixels);
            it = made.insert(key, raw);
        }
        fonts_.emplace_back(style, it.value());
        return int(fonts_.size()) - 1;
    }

    // False when the font lacks a glyph of the line (another font draws it).
    bool addLine(int index, const Item& item, const QString& line, const QRectF& box, double top)
    {
        const QRawFont& font = fonts_[size_t(index)].second;
        const QList<quint32> glyphs = font.glyphIndexesForString(line);
        // When the count of glyphs differs from the count of UTF-16 units, index i no longer
        // matches a character, so the line is left to the fallback.
        if (glyphs.size() != line.size())
            return false;
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            if (glyphs[i] == 0 && !line.at(i).isSpace())
                return false;
        const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
        double width = 0;
        for (const QPointF& a : advances)
            width += a.x();
        double x = box.left();
        // A box 100 dots wide holding 40 dots of text starts at left + 30 when centred, and at
        // left + 60 when right-aligned.
        if (item.align & Qt::AlignRight)
            x = box.right() - width;
        else if (item.align & Qt::AlignHCenter)
            x = box.left() + (box.width() - width) / 2;
        // The line's top plus the font's ascent gives the baseline that glyph positions stand on.
        const double baseline = at(top + font.ascent());
        // One run per font, colour and underline; the first line added to a run fixes its font and
        // pen.
        Run& run = runs_[std::make_tuple(index, item.color.rgba(), item.font.underline)];
        if (run.glyphs.isEmpty()) {
            run.font = font;
            run.color = item.color;
            run.underline = item.font.underline;
        }
        // What stands outside the box is left out, as a box's edge would cut it.
        const double slack = 0.1 * f_;
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const double advance = advances[i].x();
            // A glyph more than 0.1 mm past either edge is skipped, but x still advances so the
            // glyphs after it keep their places. A box of zero width clips nothing.
            if (box.width() > 0 && (x < box.left() - slack || x + advance > box.right() + slack)) {
                x += advance;
                continue;
            }
            run.glyphs.append(glyphs[i]);
            run.positions.append(QPointF(at(x), baseline));
            x += advance;
        }
        return true;
    }

    // Rounds to whole dots only in wholeDots mode.
    double at(double dots) const { return whole_ ? std::round(dots) : dots; }

    double f_;
    bool whole_;
    std::vector<std::pair<FontSpec, QRawFont>> fonts_;
    // An ordered map, so the runs of a page are drawn in the same order each time.
    std::map<std::tuple<int, QRgb, bool>, Run> runs_;
    std::vector<Fallback> fallback_;
};

void paintPicture(QPainter& painter, const Item& item, double f)
{
    QRectF target = scaled(item.rect, f);
    // With keepAspect the image shrinks or grows to fit inside the rect and stays at its top-left:
    // a 400×200 image in a 50×50 mm rect is drawn 50×25 mm.
    if (item.keepAspect && !item.image.isNull()) {
        QSizeF size = item.image.size();
        size.scale(target.size(), Qt::KeepAspectRatio);
        target.setSize(size);
    }
    painter.drawImage(target, item.image);
}

// ---- PDF

// Passes a PDF through to its device and keeps its first and last bytes,
// where the information dictionary and the trailer stand.
class PdfTee : public QIODevice {
public:
    // Opens itself write-only at once, so QPdfWriter can write to it as soon as it is built.
    explicit PdfTee(QIODevice& target) : target_(target) { open(QIODevice::WriteOnly); }

    QByteArray head;
    QByteArray tail;
    qint64 written = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // A failed or empty write is passed back untouched. head keeps the first 16 KiB. tail is cut
    // back to its last 16 KiB only once it passes 32 KiB, so it is not trimmed on every write.
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 n = target_.write(data, size);
        if (n <= 0)
            return n;
        if (head.size() < kKeep)
            head.append(data, qMin<qint64>(n, kKeep - head.size()));
        tail.append(data, n);
        if (tail.size() > 2 * kKeep)
            tail.remove(0, tail.size() - kKeep);
        written += n;
        return n;
    }

private:
    static constexpr qint64 kKeep = 16384;
    QIODevice& target_;
};

// A function-local static, so the slot exists on first use; while it is null, Printers::current()
// gives the system's printers.
std::shared_ptr<Printers>& printersSlot()
{
    static std::shared_ptr<Printers> printers;
    return printers;
}

} // namespace

// ---- painting

void paintPage(QPainter& painter, const Page& page, double f, bool wholeDots)
{
    // save/restore keep this method's pens, brushes and render hints from leaking into the
    // caller's painter, such as printDocument's turned and scaled one.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    TextPainter text(f, wholeDots);
    for (const Item& item : page.items) {
        switch (item.kind) {
        case Item::Kind::Text: text.add(item); break;
        case Item::Kind::Line:
            // A pen is never thinner than 0.05 mm, so a line of pen 0 still shows.
            painter.setPen(QPen(item.color, std::max(item.pen, 0.05) * f));
            painter.drawLine(QPointF(item.rect.left() * f, item.rect.top() * f),
                             QPointF(item.rect.right() * f, item.rect.bottom() * f));
            break;
        case Item::Kind::Box:
            // A box with pen 0 draws no outline and only its fill, if it has a valid one.
            painter.setPen(item.pen > 0 ? QPen(item.color, item.pen * f) : QPen(Qt::NoPen));
            painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(scaled(item.rect, f));
            painter.setBrush(Qt::NoBrush);
            break;
        case Item::Kind::Picture: paintPicture(painter, item, f); break;
        case Item::Kind::Bars:
            // Bars are filled without antialiasing so their edges are not blended into grey.
            painter.setRenderHint(QPainter::Antialiasing, false);
            for (const QRectF& bar : item.bars)
                painter.fillRect(scaled(bar, f), item.color);
            painter.setRenderHint(QPainter::Antialiasing, true);
            break;
        }
    }
    // Text stands over the boxes and pictures of its page.
    text.draw(painter);
    painter.restore();
}

void writePdf(const PageSource& pages, QIODevice& device, const PdfInfo& info, const Progress& progress)
{
    PdfTee tee(device);
    {
        // The writer lives in its own scope so the PDF is finished when the writer is destroyed,
        // before the tee's counts are read below.
        QPdfWriter writer(&tee);
        writer.setResolution(kPdfDpi);
        writer.setPageLayout(pageLayoutOf(pages.pageSetup()));
        writer.setTitle(info.title);
        writer.setCreator(QStringLiteral("Zorvo"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw ReportError(QStringLiteral("PDF-filen kunne ikke lages"));
        const int count = pages.pageCount();
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                writer.newPage();
            paintPage(painter, pages.pageAt(i), kPdfDpi / 25.4, true);
            // Page 3 of 8 reports 37 percent. A progress callback that returns false ends painting
            // and cancels the whole PDF.
            if (progress && !progress((i + 1) * 100 / count, QStringLiteral("Skriver side %1 av %2").arg(i + 1).arg(count))) {
                painter.end();
                throw ReportCancelled();
            }
        }
        painter.end();
    }
    if (tee.written == 0)
        throw ReportError(QStringLiteral("PDF-filen kunne ikke skrives"));
    // The author goes in afterwards: authorUpdate builds bytes from the kept head, tail and total
    // length, and they are written after the PDF. An empty update writes nothing.
    if (!info.author.isEmpty()) {
        const QByteArray update = authorUpdate(tee.head, tee.tail, tee.written, info.author);
        if (!update.isEmpty() && device.write(update) != update.size())
            throw ReportError(QStringLiteral("PDF-filen kunne ikke skrives"));
    }
}

QByteArray toPdf(const PageSource& pages, const PdfInfo& info, const Progress& progress)
{
    // Written to a private file first: the bytes are held once, when whole.
    QTemporaryFile file(QDir(QDir::tempPath()).filePath(QStringLiteral("zorvo-pdf-XXXXXX.pdf")));
    if (!file.open())
        throw ReportError(QStringLiteral("Kunne ikke lage en midlertidig fil for PDF-en i %1").arg(QDir::tempPath()));
    writePdf(pages, file, info, progress);
    // The file must be flushed and rewound before readAll, or the read would start at its end.
    if (!file.flush() || !file.seek(0))
        throw ReportError(QStringLiteral("PDF-filen kunne ikke leses tilbake"));
    return file.readAll();
}

void savePdf(const PageSource& pages, const QString& fileName, const PdfInfo& info, const Progress& progress)
{
    // QSaveFile only replaces fileName on commit, so a throw from writePdf leaves any earlier file
    // as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(QStringLiteral("Kan ikke lagre %1: %2").arg(fileName, file.errorString()));
    writePdf(pages, file, info, progress);
    if (!file.commit())
        throw ReportError(QStringLiteral("Kan ikke lagre %1: %2").arg(fileName, file.errorString()));
}

// ---- printers

Placement placeOnPaper(QSizeF content, QSizeF paper)
{
    // Tries in order: fits as it stands, then fits turned, both at scale 1; otherwise it takes the
    // larger shrink, straight on a tie. Landscape A4 content (297×210) on portrait A4 paper fits
    // turned. A4 content (210×297) on A5 paper (148×210) gives 0.705 straight against 0.498
    // turned, so it stays straight.
    const auto fits = [](QSizeF c, QSizeF p) {
        return c.width() <= p.width() + kFitSlack && c.height() <= p.height() + kFitSlack;
    };
    if (content.isEmpty() || paper.isEmpty() || fits(content, paper))
        return {false, 1};
    if (fits(content.transposed(), paper))
        return {true, 1};
    const auto scaleFor = [&](QSizeF c) { return std::min(paper.width() / c.width(), paper.height() / c.height()); };
    const double straight = scaleFor(content);
    const double turned = scaleFor(content.transposed());
    return turned > straight + 1e-9 ? Placement{true, turned} : Placement{false, straight};
}

void printDocument(const PageSource& pages, QPrinter& printer, const PrintSettings& settings)
{
    const PageSetup& setup = pages.pageSetup();
    printer.setFullPage(true);
    // When labelLandscape is set, only the orientation is forced and the printer keeps its own
    // paper size.
    if (settings.labelLandscape) {
        printer.setPageOrientation(*settings.labelLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    } else {
        // What a printer cannot give is made up for by the placement below.
        printer.setPageSize(pageSizeOf(setup));
        printer.setPageOrientation(setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    // A document name the caller has already set is kept.
    if (printer.docName().isEmpty())
        printer.setDocName(pages.docTitle().isEmpty() ? pages.docName() : pages.docTitle());

    // Read after the settings above, so this is the paper the printer actually gives.
    const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    const QSizeF content(setup.paperWidth(), setup.paperHeight());
    const Placement place = placeOnPaper(content, paper);

    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Kunne ikke skrive ut på %1").arg(printer.printerName()));
    const double f = printer.resolution() / 25.4;
    int first = 0, count = pages.pageCount();
    // The printer's range is 1-based and inclusive; here it becomes a 0-based first index and an
    // exclusive end. Pages 2 to 5 of 10 give first 1 and count 5. A fromPage past the end prints
    // the last page, and toPage 0 runs to the end.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::min(printer.fromPage(), count) - 1;
        count = std::clamp(printer.toPage() > 0 ? printer.toPage() : count, first + 1, count);
    }
    for (int i = first; i < count; ++i) {
        // newPage is called before each page but the first.
        if (i > first && !printer.newPage())
            throw ReportError(QStringLiteral("Utskriften på %1 stoppet").arg(printer.printerName()));
        painter.save();
        // The translation moves the origin to the paper's top-right corner, and a 90° turn there
        // makes the page's x run down the paper.
        if (place.turned) {
            // The page's top edge runs down the paper's right edge.
            painter.translate(paper.width() * f, 0);
            painter.rotate(90);
        }
        // Scaling comes after the turn, so it acts in the page's own coordinates; it is 1 whenever
        // the page fits.
        painter.scale(place.scale, place.scale);
        paintPage(painter, pages.pageAt(i), f);
        painter.restore();
        // Percent is measured over the printed range only, while the message counts up to the
        // range's last page.
        if (settings.progress && !settings.progress((i + 1 - first) * 100 / (count - first),
                                                    QStringLiteral("Skriver ut side %1 av %2").arg(i + 1).arg(count))) {
            // abort cancels the printer's job before the painter is closed.
            printer.abort();
            painter.end();
            throw ReportCancelled();
        }
    }
    painter.end();
}

QString printTo(const PageSource& pages, const QString& printerName, const PrintSettings& settings)
{
    // An empty or unknown name falls back to the default printer; the name actually used is
    // returned.
    const Printers& printers = Printers::current();
    QString name = printerName;
    if (name.isEmpty() || !printers.names().contains(name))
        name = printers.defaultName();
    if (name.isEmpty())
        throw ReportError(QStringLiteral("Det er ingen skriver på denne maskinen"));
    const std::unique_ptr<QPrinter> printer = printers.open(name);
    if (!printer)
        throw ReportError(QStringLiteral("Kunne ikke skrive ut på %1").arg(name));
    printDocument(pages, *printer, settings);
    return name;
}

QStringList Printers::names() const
{
    return QPrinterInfo::availablePrinterNames();
}

QString Printers::defaultName() const
{
    return QPrinterInfo::defaultPrinterName();
}

std::unique_ptr<QPrinter> Printers::open(const QString& name) const
{
    // HighResolution asks for the printer's own resolution, which printDocument then reads for its
    // dot factor.
    return std::make_unique<QPrinter>(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
}

const Printers& Printers::current()
{
    static const Printers system;
    const std::shared_ptr<Printers>& set = printersSlot();
    return set ? *set : system;
}

// Saves what the slot held and installs the given printers; the destructor puts the saved value
// back, so nested scopes unwind in order. A null pointer gives the system's printers for the
// scope.
ScopedPrinters::ScopedPrinters(std::shared_ptr<Printers> printers) : previous_(printersSlot())
{
    printersSlot() = std::move(printers);
}

ScopedPrinters::~ScopedPrinters()
{
    printersSlot() = previous_;
}

QStringList printerNames()
{
    return Printers::current().names();
}

QString defaultPrinterName()
{
    return Printers::current().defaultName();
}

QString suggestedPdfPath(const QString& title)
{
    // "Frister: Mars" becomes "Frister - Mars.pdf". "A:B" has no spaces around its colon, so the
    // second pattern turns it into "A_B". Leading dots are stripped, and a title left empty
    // becomes "Rapport".
    QString base = title.simplified();
    // "Adressat: Navn" reads as "Adressat - Navn"; the other characters a
    // Windows file name cannot hold become "_".
    base.replace(QRegularExpression(QStringLiteral(" ?: ")), QStringLiteral(" - "));
    base.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")), QStringLiteral("_"));
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    if (base.isEmpty())
        base = QStringLiteral("Rapport");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a documents folder that exists, the file is suggested in the home folder.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(base + QStringLiteral(".pdf"));
}

} // namespace zv::report
