#include "uHTML.h"

#include "GridExport.h"
#include "HtmlPrint.h"
#include "PrintProgress.h"
#include "SystemPrinters.h"
#include "Wait.h"
#include "zvWebDeploySetup.h"

#include "net/FtpUpload.h"
#include "report/PdfFile.h"
#include "sys/Dialogs.h"
#include "sys/SystemText.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// Writes `bytes` beside `target` and puts them in its place whole, so a
// full or read-only disk leaves the file that was there as it was. A write
// the disk cut short is caught before the rename (the file's size is
// checked), not left for the rename to make the only copy. False with the
// reason in Norwegian.
bool WriteWhole(const QString& target, const QByteArray& bytes, QString& reason)
{
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        reason = zv::sys::norwegianReason(out.errorString());
        return false;
    }
    if (out.write(bytes) != bytes.size() || !out.flush() || out.size() != bytes.size()) {
        reason = out.error() != QFileDevice::NoError ? zv::sys::norwegianReason(out.errorString())
                                                     : QStringLiteral("filen ble ikke skrevet helt; disken kan være full");
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        reason = zv::sys::norwegianReason(out.errorString());
        return false;
    }
    return true;
}


std::function<int(TfrmHTML&)> g_runner;
// The characters of rows in one part of a long list: read and laid out in a
// few tenths of a second.
constexpr qsizetype kPartSize = 120000;

QString Count(int n) { return QLocale(QLocale::NorwegianBokmal).toString(n); }

} // namespace

void SetShowHTMLRunner(std::function<int(TfrmHTML&)> runner) { g_runner = std::move(runner); }

TfrmHTML::TfrmHTML(QWidget* parent) : QDialog(parent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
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

    PartBar = new QToolBar(this);
    PartBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnPrevPart = PartBar->addAction(QStringLiteral("Forri&ge del"), this, [this] { ShowPart(part_ - 1); });
    btnPrevPart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    PartBox = new QSpinBox(PartBar);
    PartBox->setPrefix(QStringLiteral("Del "));
    PartBox->setKeyboardTracking(false);
    PartBar->addWidget(PartBox);
    btnNextPart = PartBar->addAction(QStringLiteral("&Neste del"), this, [this] { ShowPart(part_ + 1); });
    btnNextPart->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    PartRows = new QLabel(PartBar);
    PartBar->addWidget(PartRows);
    connect(PartBox, &QSpinBox::valueChanged, this, [this](int number) { ShowPart(number - 1); });
    for (QAction* a : {btnPrevPart, btnNextPart})
        if (QWidget* w = PartBar->widgetForAction(a)) w->setMinimumHeight(36);
    PartBar->hide();

    WebBrowser = new QTextBrowser(this);
    WebBrowser->setOpenExternalLinks(true);
    // As on paper: a date or a number in a narrow column stays whole, and a
    // list wider than the window scrolls.
    WebBrowser->setWordWrapMode(QTextOption::WordWrap);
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
    layout->addWidget(PartBar);
    layout->addWidget(WebBrowser, 1);
    layout->addWidget(status);
    resize(800, 600);
}

TfrmHTML::~TfrmHTML() = default;

bool TfrmHTML::PrintOn(QPrinter& printer)
{
    TPrintProgress progress;
    const QString preparing = QStringLiteral("Gjør klar utskriften...");
    progress.Report(-1, preparing);
    // The page is made again from its text beside the preview and laid out
    // there, while this thread keeps the progress window and its "Avbryt"
    // going: a long list takes many seconds to lay out.
    const QTextDocument& shown = *WebBrowser->document();
    const zv::html::PageMaker make = [html = html_.isEmpty() ? shown.toHtml() : html_, font = shown.defaultFont(), sheet = shown.defaultStyleSheet(),
                                      option = shown.defaultTextOption(), margin = shown.documentMargin(),
                                      indent = shown.indentWidth(), base = QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath())] {
        auto page = std::make_unique<QTextDocument>();
        page->setDefaultFont(font);
        page->setDefaultStyleSheet(sheet);
        page->setDefaultTextOption(option);
        page->setDocumentMargin(margin);
        page->setIndentWidth(indent);
        page->setMetaInformation(QTextDocument::DocumentUrl, base.toString());
        page->setHtml(html);
        return page;
    };
    // The pages printed so far, told by the printing thread.
    std::atomic<int> printed{0}, pages{0};
    const zv::html::PrintResult result = zv::html::PrintPages(
        make, printer, orientationChosen_,
        [&printed, &pages](int done, int total) {
            pages = total;
            printed = done;
            return true;
        },
        [&](const zv::html::AsideWork& work) {
            return progress.RunLeavable(
                [&]() -> std::pair<int, QString> {
                    const int done = printed, total = pages;
                    if (total <= 0) return {-1, preparing};
                    return {done * 100 / total, QStringLiteral("Skriver ut side %1 av %2").arg(done).arg(total)};
                },
                work);
        });
    return result == zv::html::PrintResult::Printed;
}

bool TfrmHTML::Navigate(TPrintProgress* going)
{
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    stopped_ = false;
    StatusPanel0->setText(QStringLiteral("Åpner ") + FileName + QStringLiteral("..."));
    WebBrowser->setSearchPaths({QFileInfo(FileName).absolutePath()});
    html_ = QString::fromUtf8(f.readAll());
    parts_ = {};
    part_ = 0;
    PartBar->hide();
    if (html_.size() <= kPartSize) {
        WebBrowser->setHtml(html_);
        if (going) going->Report(100, QString());
    } else {
        // A long list is cut into parts as it is read, with the progress
        // window and its "Avbryt"; the first part is shown.
        std::optional<TPrintProgress> own;
        if (!going) own.emplace(QStringLiteral("Forhåndsvisning"));
        TPrintProgress& progress = going ? *going : *own;
        progress.SetTitle(QStringLiteral("Forhåndsvisning"));
        const QString opening = QStringLiteral("Åpner siden...");
        progress.Report(0, opening);
        parts_ = zv::html::CutPage(html_, kPartSize, [&](int percent) { return progress.Report(percent, opening); });
        if (!progress.Cancelled()) {
            if (parts_.Count() > 0) {
                const QSignalBlocker quiet(PartBox);
                PartBox->setRange(1, parts_.Count());
                PartBox->setSuffix(QStringLiteral(" av ") + Count(parts_.Count()));
                PartBar->show();
                ShowPart(0);
            } else {
                WebBrowser->setHtml(html_);
            }
        }
        if (!progress.Report(100, opening)) {
            // Stopped by the user: nothing is left of the page.
            stopped_ = true;
            html_.clear();
            parts_ = {};
            PartBar->hide();
            WebBrowser->clear();
            StatusPanel0->clear();
            return false;
        }
    }
    StatusPanel0->setText(QStringLiteral("Fullført"));
    return true;
}

void TfrmHTML::ShowPart(int part)
{
    if (part < 0 || part >= parts_.Count()) return;
    part_ = part;
    {
        TBusyCursor busy;
        WebBrowser->setHtml(parts_.Part(html_, part));
    }
    const QSignalBlocker quiet(PartBox);
    PartBox->setValue(part + 1);
    btnPrevPart->setEnabled(part > 0);
    btnNextPart->setEnabled(part + 1 < parts_.Count());
    const int first = parts_.FirstRow(part);
    PartRows->setText((parts_.ByEntries() ? QStringLiteral("  post %1–%2 av %3") : QStringLiteral("  rad %1–%2 av %3"))
                          .arg(Count(first + 1), Count(first + parts_.RowsIn(part)), Count(parts_.Rows())));
}

void TfrmHTML::BrowserCommand(int command)
{
    try {
        if (WebBrowser->document()->isEmpty()) return;
        switch (command) {
        case 1: {
            QPrinter& printer = *printer_;
            if (OnPrint) OnPrint(printer);
            else if (!TSystemPrinters::current().Names().isEmpty()) PrintOn(printer);
            else if (zv::sys::Dialogs::current().yesNo(
                         QStringLiteral("Det er ingen skriver på denne maskinen.\rVil du skrive ut til fil (PDF) i stedet?"),
                         windowTitle()))
                PrintToPdf();
            break;
        }
        case 5: PrintToPdf(); break;
        case 2: {
            // Applies to this page's prints; the next page starts from the
            // printer's own set-up again.
            QPageSetupDialog dlg(printer_.get(), this);
            if (dlg.exec() == QDialog::Accepted) orientationChosen_ = true;
            break;
        }
        case 4: {
            const QString target = ChooseSaveFile
                ? ChooseSaveFile()
                : QFileDialog::getSaveFileName(this, QStringLiteral("Lagre som"), QFileInfo(FileName).fileName(),
                                               QStringLiteral("HTML-filer (*.html *.htm)"));
            if (!target.isEmpty()) SaveCopyAs(target);
            break;
        }
        default: break;
        }
    } catch (const std::exception&) {
        zv::sys::Dialogs::current().error(QStringLiteral("Feil i WebBrowser..."));
    }
    if (PrintOnly) close();
}

bool TfrmHTML::SaveCopyAs(const QString& target)
{
    QFile page(FileName);
    QString reason;
    if (!page.open(QIODevice::ReadOnly)) reason = zv::sys::norwegianReason(page.errorString());
    else if (WriteWhole(target, page.readAll(), reason)) return true;
    zv::sys::Dialogs::current().error(QStringLiteral("Kan ikke lagre ") + target + QStringLiteral(" (") + reason +
                                          QStringLiteral(").") +
                                          (QFileInfo::exists(target) ? QStringLiteral("\rFilen som lå der, er ikke endret.")
                                                                     : QString()),
                                      windowTitle());
    return false;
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
    printer.setPageLayout(printer_->pageLayout());
    printer.setDocName(windowTitle());
    printer.setOutputFileName(made);
    try {
        // Stopped by the user: no file, and nothing to tell.
        if (!PrintOn(printer)) return;
    } catch (const std::exception&) {
        zv::sys::Dialogs::current().error(QStringLiteral("Kan ikke lagre ") + target, windowTitle());
        return;
    }
    QFile pdf(made);
    QString reason;
    if (!work.isValid() || !pdf.open(QIODevice::ReadOnly) || pdf.size() == 0 || !WriteWhole(target, pdf.readAll(), reason))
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

bool ShowHTML(const QString& Caption, const QString& FileName, bool FullScreen, bool PrintOnly, TPrintProgress* progress)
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
        loaded = frm.Navigate(progress);
    }
    // Whatever became of the page, the work's window is done.
    if (progress) progress->Report(100, QString());
    // Stopped by the user while it was read: nothing to show or tell.
    if (!loaded && frm.Stopped()) return false;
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
