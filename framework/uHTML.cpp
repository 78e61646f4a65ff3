#include "uHTML.h"

#include "GridExport.h"
#include "SystemPrinters.h"
#include "Wait.h"
#include "zvWebDeploySetup.h"

#include "net/FtpUpload.h"
#include "report/PdfFile.h"
#include "sys/Dialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QGuiApplication>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {

std::function<int(TfrmHTML&)> g_runner;

QPrinter& sharedPrinter()
{
    // Page set-up applies to the next prints of this run.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

// Prints the page. Qt lays a page out for print at the printer's own
// resolution (1200 dpi), and a page of more than some 2,000 paper pages then
// outgrows the text layout's coordinates and comes out as one blank page: a
// year's post journal is 9,000. Such a page is laid out at 96 dots an inch
// and scaled to the printer instead, with the same 2 cm margins and page
// numbers; any shorter page prints as Qt prints it, so its tables keep the
// column widths they have always had on paper.
void PrintPages(const QTextDocument& page, QPrinter& printer)
{
    TBusyCursor busy;
    std::unique_ptr<QTextDocument> doc(page.clone());
    QImage screen(1, 1, QImage::Format_RGB32);
    constexpr double kDpi = 96;
    screen.setDotsPerMeterX(qRound(kDpi / 0.0254));
    screen.setDotsPerMeterY(qRound(kDpi / 0.0254));
    doc->documentLayout()->setPaintDevice(&screen);
    for (QTextBlock from = page.firstBlock(), to = doc->firstBlock(); from.isValid() && to.isValid();
         from = from.next(), to = to.next())
        to.layout()->setFormats(from.layout()->formats());
    const double scale = printer.logicalDpiY() / kDpi;
    const QSizeF paper = printer.pageRect(QPrinter::DevicePixel).size() / scale;
    const double margin = 2 / 2.54 * kDpi;
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setMargin(margin);
    doc->rootFrame()->setFrameFormat(frame);
    doc->setPageSize(paper);
    const int pages = doc->pageCount();
    // Half of what the layout can place, in the printer's pixels.
    constexpr double kSafeHeight = (1 << 24);
    if (pages * paper.height() * scale < kSafeHeight) {
        doc.reset();
        page.print(&printer);
        return;
    }

    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("the printer cannot be opened");
    const QFont numberFont(doc->defaultFont(), &printer);
    const int ascent = QFontMetrics(numberFont, &printer).ascent();
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer.newPage())
            throw std::runtime_error("the printer refused a new page");
        const QRectF view(QPointF(0, i * paper.height()), paper);
        painter.save();
        painter.scale(scale, scale);
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        context.palette.setColor(QPalette::Text, Qt::black);
        doc->documentLayout()->draw(&painter, context);
        painter.restore();
        const QString number = QString::number(i + 1);
        painter.setFont(numberFont);
        const QPointF at((paper.width() - margin) * scale - QFontMetrics(numberFont, &printer).horizontalAdvance(number),
                         (paper.height() - margin) * scale + ascent + 5 * printer.logicalDpiY() / 72.0);
        painter.setPen(Qt::black);
        painter.drawText(at, number);
    }
    painter.end();
}

} // namespace

void SetShowHTMLRunner(std::function<int(TfrmHTML&)> runner) { g_runner = std::move(runner); }

TfrmHTML::TfrmHTML(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Forhåndsvisning"));
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnPrint = ToolBar1->addAction(QStringLiteral("&Skriv ut"), this, [this] { BrowserCommand(1); });
    btnPdf = ToolBar1->addAction(QStringLiteral("Skriv ut til &fil (PDF)"), this, [this] { BrowserCommand(5); });
    btnSetup = ToolBar1->addAction(QStringLiteral("Side&oppsett"), this, [this] { BrowserCommand(2); });
    ToolBar1->addSeparator();
    btnSave = ToolBar1->addAction(QStringLiteral("&Lagre som"), this, [this] { BrowserCommand(4); });
    ToolBar1->addSeparator();
    btnSendTo = ToolBar1->addAction(QStringLiteral("Send &til.."));
    btnFtp = ToolBar1->addAction(QStringLiteral("&FTP"), this, &TfrmHTML::ToolButton8Click);
    ToolBar1->addSeparator();
    btnClose = ToolBar1->addAction(QStringLiteral("Lu&kk"), this, &QDialog::close);
    for (QAction* a : ToolBar1->actions())
        if (QWidget* w = ToolBar1->widgetForAction(a); w && !a->isSeparator()) w->setMinimumSize(69, 36);

    WebBrowser = new QTextBrowser(this);
    WebBrowser->setOpenExternalLinks(true);
    auto* status = new QStatusBar(this);
    StatusPanel0 = new QLabel(status);
    StatusPanel0->setMinimumWidth(300);
    StatusPanel1 = new QLabel(QStringLiteral("Vorlix AS"), status);
    StatusPanel1->setMinimumWidth(50);
    status->addWidget(StatusPanel0, 1);
    status->addPermanentWidget(StatusPanel1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(WebBrowser, 1);
    layout->addWidget(status);
    resize(800, 600);
}

bool TfrmHTML::Navigate()
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    StatusPanel0->setText(QStringLiteral("Åpner ") + FileName + QStringLiteral("..."));
    WebBrowser->setSearchPaths({QFileInfo(FileName).absolutePath()});
    WebBrowser->setHtml(QString::fromUtf8(f.readAll()));
    StatusPanel0->setText(QStringLiteral("Fullført"));
    return true;
}

void TfrmHTML::BrowserCommand(int command)
{
    try {
        if (WebBrowser->document()->isEmpty()) return;
        switch (command) {
        case 1: {
            QPrinter& printer = sharedPrinter();
            if (OnPrint) OnPrint(printer);
            else if (!TSystemPrinters::current().Names().isEmpty()) PrintPages(*WebBrowser->document(), printer);
            else if (zv::sys::Dialogs::current().yesNo(
                         QStringLiteral("Det er ingen skriver på denne maskinen.\rVil du skrive ut til fil (PDF) i stedet?"),
                         windowTitle()))
                PrintToPdf();
            break;
        }
        case 5: PrintToPdf(); break;
        case 2: {
            QPageSetupDialog dlg(&sharedPrinter(), this);
            dlg.exec();
            break;
        }
        case 4: {
            const QString target = ChooseSaveFile
                ? ChooseSaveFile()
                : QFileDialog::getSaveFileName(this, QStringLiteral("Lagre som"), QFileInfo(FileName).fileName(),
                                               QStringLiteral("HTML-filer (*.html *.htm)"));
            if (!target.isEmpty()) {
                QFile::remove(target);
                if (!QFile::copy(FileName, target))
                    zv::sys::Dialogs::current().error(QStringLiteral("Kan ikke lagre ") + target);
            }
            break;
        }
        default: break;
        }
    } catch (const std::exception&) {
        zv::sys::Dialogs::current().error(QStringLiteral("Feil i WebBrowser..."));
    }
    if (PrintOnly) close();
}

void TfrmHTML::PrintToPdf()
{
    const QString target = zv::report::choosePdfFile(this, windowTitle());
    if (target.isEmpty()) return;
    // Made beside, then put in place whole: a failed print leaves the old file.
    QTemporaryDir work;
    const QString made = work.filePath(QStringLiteral("side.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageLayout(sharedPrinter().pageLayout());
    printer.setDocName(windowTitle());
    printer.setOutputFileName(made);
    try {
        PrintPages(*WebBrowser->document(), printer);
    } catch (const std::exception&) {
        zv::sys::Dialogs::current().error(QStringLiteral("Kan ikke lagre ") + target, windowTitle());
        return;
    }
    QFile pdf(made);
    QSaveFile out(target);
    if (!work.isValid() || !pdf.open(QIODevice::ReadOnly) || pdf.size() == 0 || !out.open(QIODevice::WriteOnly)
        || out.write(pdf.readAll()) != pdf.size() || !out.commit())
        zv::sys::Dialogs::current().error(QStringLiteral("Kan ikke lagre ") + target, windowTitle());
}

void TfrmHTML::ToolButton8Click()
{
    TwebSetup setup(this);
    const int answer = RunSetup ? RunSetup(setup) : setup.exec();
    if (answer != QDialog::Accepted) return;
    zv::net::FtpTarget target;
    target.host = setup.Value(1);
    target.user = setup.Value(2);
    target.password = setup.Value(3);
    target.folder = setup.Value(4);
    target.fileName = setup.Value(5);
    ShowWait(QStringLiteral("Sender opp ") + FileName + QStringLiteral("..."));
    const zv::net::FtpResult result = zv::net::uploadFile(FileName, target);
    HideWait();
    if (result.ok) return;
    // The password is never shown.
    zv::sys::Dialogs::current().error(QStringLiteral("Fikk ikke kontakt med server!\rHost= ") + target.host
                                      + QStringLiteral("\rUser= ") + target.user
                                      + QStringLiteral("\rPassword= *****\rPath= ") + target.folder
                                      + QStringLiteral("\rFilename= ") + target.fileName + QStringLiteral("\r\r")
                                      + result.error);
}

bool ShowHTML(const QString& Caption, const QString& FileName, bool FullScreen, bool PrintOnly)
{
    TfrmHTML frm;
    frm.FileName = FileName;
    if (FullScreen && frm.screen()) frm.setGeometry(frm.screen()->availableGeometry());
    if (PrintOnly) {
        frm.PrintOnly = true;
        frm.resize(200, 50);
    }
    bool loaded = false;
    {
        // A long page (a year's post journal) takes seconds to lay out.
        TBusyCursor busy;
        loaded = frm.Navigate();
    }
    if (!loaded) {
        // A page to be printed is never put on the screen instead: the user
        // is told it was not printed.
        if (PrintOnly) {
            zv::sys::Dialogs::current().error(QStringLiteral("Kunne ikke skrive ut ") + FileName
                                              + QStringLiteral(":\rFilen kan ikke leses."));
            return false;
        }
        zv::sys::Dialogs::current().error(QStringLiteral("Kunne ikke laste innebygd webleser.\rMelding: Kan ikke lese ")
                                          + FileName + QStringLiteral("\rBenytter default webleser!"));
        OpenExportedFile(FileName, Caption);
        return false;
    }
    frm.setWindowTitle(Caption);
    if (PrintOnly && !g_runner) {
        frm.BrowserCommand(1);
        return true;
    }
    if (g_runner) g_runner(frm);
    else frm.exec();
    return true;
}
