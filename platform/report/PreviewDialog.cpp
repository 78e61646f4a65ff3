/*
 * PageView lays the pages out one under another at a scale in pixels per millimetre and paints
 * only those in the exposed area; it keeps up to eight rendered pages, the most recently used
 * first. PreviewDialog puts the view in a scroll area and routes its toolbar to showPage, zooming,
 * fitting, printing and saving as PDF. The scroll bar's value decides the current page; the page
 * spin box follows it, with its signals blocked so the two do not call each other in a loop.
 */
#include "PreviewDialog.h"

#include "Output.h"
#include "PdfFile.h"

#include "sys/Dialogs.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <list>

namespace zv::report {

// The pages one under another at the chosen scale; a page is drawn when it
// comes into view, and the last few drawn are kept.
class PageView : public QWidget {
public:
    // pages_ is a reference, so the page source must outlive the view.
    PageView(const PageSource& pages, QWidget* parent) : QWidget(parent), pages_(pages)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        relayout();
    }

    double scale() const { return scale_; }   // pixels per millimetre
    void setScale(double scale)
    {
        // Rendered pages are at the old scale, so the cache is emptied.
        scale_ = std::clamp(scale, 0.5, 40.0);
        cache_.clear();
        relayout();
        update();
    }

    QSizeF paper() const
    {
        const PageSetup& p = pages_.pageSetup();
        return QSizeF(p.paperWidth(), p.paperHeight());
    }
    // Page 0 starts one gap down; with pages 891 px high, page 2 starts at 12 + 2 × 903 = 1818.
    int pageTop(int index) const { return kGap + index * (pageHeight() + kGap); }
    int pageAt(int y) const
    {
        // Half a gap is taken off first, so a y in the lower half of the gap above a page already
        // counts as that page; y = 915 gives (915 − 6) / 903 = 1.
        return std::clamp((y - kGap / 2) / std::max(1, pageHeight() + kGap), 0, std::max(0, pages_.pageCount() - 1));
    }

    static constexpr int kGap = 12;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        // WA_OpaquePaintEvent means Qt does not clear the background, so the exposed area is
        // filled here.
        painter.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
        const int count = pages_.pageCount();
        if (count == 0)
            return;
        const int first = pageAt(event->rect().top());
        // Starts at the page under the top of the exposed area and stops at the first page that
        // begins below its bottom.
        for (int i = first; i < count && pageTop(i) < event->rect().bottom(); ++i) {
            const QRect target(pageLeft(), pageTop(i), pageWidth(), pageHeight());
            painter.fillRect(target.translated(3, 3), QColor(0x40, 0x40, 0x40));
            painter.drawImage(target.topLeft(), image(i));
        }
    }

private:
    int pageWidth() const { return std::max(1, int(std::lround(paper().width() * scale_))); }
    int pageHeight() const { return std::max(1, int(std::lround(paper().height() * scale_))); }
    // Centred when the view is wider than a page, and never nearer than one gap to the left edge.
    int pageLeft() const { return std::max(kGap, (width() - pageWidth()) / 2); }

    void relayout()
    {
        // An empty report still gets room for one page.
        const int count = std::max(1, pages_.pageCount());
        setMinimumSize(pageWidth() + 2 * kGap, kGap + count * (pageHeight() + kGap));
        // The height is exactly what the pages need; the width is kept when the scroll area has
        // made the view wider.
        resize(std::max(width(), minimumWidth()), minimumHeight());
    }

    const QImage& image(int index)
    {
        // A hit moves to the front, so the back holds the page used least recently.
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->first == index) {
                cache_.splice(cache_.begin(), cache_, it);
                return cache_.front().second;
            }
        QImage img(pageWidth(), pageHeight(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        // A page that cannot be read is drawn as its error message on a white page, and that image
        // is cached like any other.
        try {
            QPainter painter(&img);
            paintPage(painter, pages_.pageAt(index), scale_);
        } catch (const ReportError& e) {
            QPainter painter(&img);
            painter.drawText(img.rect(), Qt::AlignCenter | Qt::TextWordWrap, e.message());
        }
        cache_.emplace_front(index, std::move(img));
        if (cache_.size() > 8)
            cache_.pop_back();
        return cache_.front().second;
    }

    const PageSource& pages_;
    double scale_ = 3;
    std::list<std::pair<int, QImage>> cache_;
};

PreviewDialog::PreviewDialog(const PageSource& pages, const QString& title, const Progress& progress,
                             QWidget* parent)
    : QDialog(parent), pages_(pages), title_(title), progress_(progress)
{
    build();
}

PreviewDialog::PreviewDialog(Document doc, const QString& title, QWidget* parent)
    : QDialog(parent), own_(std::make_unique<Document>(std::move(doc))), pages_(*own_), title_(title)
{
    build();
}

PreviewDialog::~PreviewDialog() = default;

void PreviewDialog::build()
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(title_.isEmpty() ? QStringLiteral("Forhåndsvisning") : title_);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Every toolbar command is an action with an object name, and a shortcut only when one is
    // given.
    const auto add = [&](const QString& text, const char* name, QKeySequence key, auto slot) {
        QAction* a = bar->addAction(text, this, slot);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        return a;
    };
    print_ = add(QStringLiteral("&Skriv ut..."), "actPrint", QKeySequence::Print, [this] { printPages(); });
    pdf_ = add(QStringLiteral("Lagre som &PDF..."), "actPdf", QKeySequence(), [this] { savePdf(); });
    bar->addSeparator();
    add(QStringLiteral("&Første"), "actFirst", QKeySequence(Qt::Key_Home), [this] { showPage(0); });
    add(QStringLiteral("&Forrige"), "actPrior", QKeySequence(Qt::Key_PageUp), [this] { showPage(currentPage() - 1); });
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName(QStringLiteral("sePage"));
    pageBox_->setPrefix(QStringLiteral("Side "));
    // The range's upper bound is at least 1, so an empty report still has a valid range.
    pageBox_->setRange(1, std::max(1, pages_.pageCount()));
    bar->addWidget(pageBox_);
    pageCountLabel_ = new QLabel(QStringLiteral(" av %1 ").arg(pages_.pageCount()), bar);
    bar->addWidget(pageCountLabel_);
    add(QStringLiteral("&Neste"), "actNext", QKeySequence(Qt::Key_PageDown), [this] { showPage(currentPage() + 1); });
    add(QStringLiteral("&Siste"), "actLast", QKeySequence(Qt::Key_End), [this] { showPage(pageCount() - 1); });
    bar->addSeparator();
    add(QStringLiteral("Tilpass &bredde"), "actFitWidth", QKeySequence(), [this] { fitWidth(); });
    add(QStringLiteral("&Hel side"), "actFitPage", QKeySequence(), [this] { fitPage(); });
    add(QStringLiteral("Zoom &inn"), "actZoomIn", QKeySequence::ZoomIn, [this] { zoomBy(1.25); });
    add(QStringLiteral("Zoom &ut"), "actZoomOut", QKeySequence::ZoomOut, [this] { zoomBy(0.8); });
    bar->addSeparator();
    add(QStringLiteral("Lu&kk"), "actClose", QKeySequence(), [this] { close(); });

    scroll_ = new QScrollArea(this);
    scroll_->setAlignment(Qt::AlignHCenter);
    view_ = new PageView(pages_, scroll_);
    scroll_->setWidget(view_);
    scroll_->setWidgetResizable(false);
    // Scrolling updates the spin box; a spin box change scrolls only when it names a page other
    // than the current one.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PreviewDialog::pageScrolled);
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) {
        if (page - 1 != currentPage())
            showPage(page - 1);
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll_, 1);

    // Full-screen size also where no window manager maximises it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
    // fit_ starts as Width, so the first scale fits the page width.
    applyFit();
}

int PreviewDialog::pageCount() const
{
    return pages_.pageCount();
}

int PreviewDialog::currentPage() const
{
    // Probes one gap below the top of the view; after showPage page 1 (top 915) sits at scroll
    // 909, and the probe at 921 gives (921 − 6) / 903 = 1.
    return view_->pageAt(scroll_->verticalScrollBar()->value() + PageView::kGap);
}

void PreviewDialog::showPage(int index)
{
    index = std::clamp(index, 0, std::max(0, pageCount() - 1));
    // Leaves half a gap above the page; pageScrolled is called directly because setValue emits
    // nothing when the value does not change.
    scroll_->verticalScrollBar()->setValue(view_->pageTop(index) - PageView::kGap / 2);
    pageScrolled();
}

void PreviewDialog::pageScrolled()
{
    // Without the blocker, setting the spin box would run its valueChanged handler and could
    // scroll again.
    const QSignalBlocker block(pageBox_);
    pageBox_->setValue(currentPage() + 1);
}

void PreviewDialog::fitWidth()
{
    fit_ = Fit::Width;
    applyFit();
}

void PreviewDialog::fitPage()
{
    fit_ = Fit::Page;
    applyFit();
}

void PreviewDialog::zoomBy(double factor)
{
    fit_ = Fit::Free;
    // The page is read before the scale changes, so the same page is brought back to the top
    // afterwards.
    const int page = currentPage();
    view_->setScale(view_->scale() * factor);
    showPage(page);
}

// The scale that fits the window as it is now; a fit chosen stays chosen
// when the window changes size.
void PreviewDialog::applyFit()
{
    if (fit_ == Fit::Free)
        return;
    const int page = currentPage();
    // The room beside a vertical scroll bar, which the pages will need.
    const int bar = scroll_->verticalScrollBar()->sizeHint().width();
    // Takes off the gaps on both sides, the scroll bar's width and 4 px more; an area 800 px wide
    // with 210 mm paper gives 800 / 210 ≈ 3.81 px per millimetre.
    const QSize room = scroll_->size() - QSize(2 * PageView::kGap + bar + 4, 2 * PageView::kGap + 4);
    const double across = std::max(100, room.width()) / view_->paper().width();
    // A whole page takes the smaller of the width scale and the height scale; neither dimension
    // counts as less than 100 px.
    view_->setScale(fit_ == Fit::Width ? across
                                       : std::min(across, std::max(100, room.height()) / view_->paper().height()));
    showPage(page);
}

void PreviewDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A width or page fit is applied again at each resize; after a zoom (Free) it returns at once.
    applyFit();
}

void PreviewDialog::printPages()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title_);
    const PageSetup& setup = pages_.pageSetup();
    printer.setPageOrientation(setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // The dialog opens with the whole report selected, from page 1 to the last.
    printer.setFromTo(1, pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Skriv ut"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        // No label orientation, so the printer is given the layout's paper; a stopped job says
        // nothing, and other failures are shown as a warning.
        printDocument(pages_, printer, {std::nullopt, progress_});
    } catch (const ReportCancelled&) {
    } catch (const ReportError& e) {
        sys::Dialogs::current().warning(e.message(), windowTitle());
    }
}

void PreviewDialog::savePdf()
{
    const QString file = choosePdfFile(this, title_);
    if (file.isEmpty())
        return;
    try {
        // With no title set, the window's title is used and the author that was set is kept.
        report::savePdf(pages_, file, pdfInfo_.title.isEmpty() ? PdfInfo{title_, pdfInfo_.author} : pdfInfo_, progress_);
    } catch (const ReportCancelled&) {
    } catch (const ReportError& e) {
        sys::Dialogs::current().error(e.message(), windowTitle());
    }
}

void preview(const PageSource& pages, const QString& title, const Progress& progress, const PdfInfo& pdf,
             QWidget* parent)
{
    // The dialog lives on this stack, so the pages must outlive the exec call.
    PreviewDialog dialog(pages, title, progress, parent);
    dialog.setPdfInfo(pdf);
    dialog.exec();
}

} // namespace zv::report
