// The card's PDF and a main document that is not made by merge: the PDF of
// the Word document (LibreOffice), a scanned main document (the pages as the
// card's PDF), a PDF or Word document taken from a file. Every file is named
// after the card's document path; none replaces a document the card has.
#include "zvEdtArkiv.h"

#include "ArchiveDocuments.h"

#include "core/ArchiveDocumentPath.h"
#include "core/uGlobals.h"

#include "db/TableDataSet.h"
#include "framework/uFormServices.h"
#include "framework/Wait.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStatusBar>
#include <QToolButton>

using zv::db::DataSetState;
using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

QAction* CardAction(QWidget* window, const char* name, const char* caption, const char* hint,
                    const char* shortcut = nullptr)
{
    auto* a = new QAction(QString::fromUtf8(caption), window);
    a->setObjectName(QString::fromLatin1(name));
    if (hint)
        a->setToolTip(QString::fromUtf8(hint));
    if (shortcut) {
        a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
        window->addAction(a);
    }
    return a;
}

} // namespace

void TfrmEdtArkiv::BuildPdfActions()
{
    acMakePdf = CardAction(this, "acMakePdf", "Lag &PDF", "Skriver gjeldende Word-dokument til PDF");
    connect(acMakePdf, &QAction::triggered, this, [this] { MakePdf(); });
    acOpenPdf = CardAction(this, "acOpenPdf", "Åpne &PDF-okument", "Åpne PDF-dokumentet");
    connect(acOpenPdf, &QAction::triggered, this, [this] { OpenPdf(); });
    acDelPdf = CardAction(this, "acDelPdf", "Slett PDF-dokumentet", "Sletter PDF-dokumentet");
    connect(acDelPdf, &QAction::triggered, this, [this] { DeletePdf(); });
    acScan = CardAction(this, "acScan", "Skann hoveddokument", "Skann inn hoveddokument", "Ctrl+Alt+H");
    connect(acScan, &QAction::triggered, this, [this] { ScanMainDocument(); });
    acOpenMain = CardAction(this, "acOpenMain", "Legg til hoveddokument",
                            "Åpner et dokument du kan bruke som hoveddokument", "Ctrl+Alt+O");
    connect(acOpenMain, &QAction::triggered, this, [this] { AddMainDocument(); });
}

QString TfrmEdtArkiv::PdfPath() const
{
    TableDataSet* t = EditTable();
    if (!t || !t->active() || t->isEmpty() || t->state() != DataSetState::Browse || !DocumentAreaSet(DocPath))
        return {};
    const QString pdf = ArchiveDocumentPath(DocPath, *t, ArchiveExt::Pdf);
    return pdf.endsWith(QLatin1Char('/')) ? QString() : pdf;
}

// Making, scanning or taking a main document changes the card; a card with
// a document or a PDF keeps it.
void TfrmEdtArkiv::UpdatePdfActions()
{
    const QString pdf = PdfPath();
    const bool hasPdf = ArchiveFiles::Exists(pdf);
    const bool hasDoc = !pdf.isEmpty() && ArchiveFiles::Exists(ArchiveDocumentPath(DocPath, *EditTable()));
    const bool mayChange = FormHasRight(akArkiv, rtChange);
    acMakePdf->setVisible(hasDoc && !hasPdf && mayChange && TArchiveDocuments::current().CanMakePdf());
    acOpenPdf->setVisible(hasPdf);
    acDelPdf->setVisible(hasPdf && HasCardRight(rtDelete));
    const bool free = !pdf.isEmpty() && !hasDoc && !hasPdf && mayChange && bDokument->isEnabled();
    acScan->setEnabled(free);
    acOpenMain->setEnabled(free);
}

void TfrmEdtArkiv::MakePdf()
{
    UpdatePdfActions();
    if (!acMakePdf->isVisible() || !DocumentAreaReady())
        return;
    const QString pdf = PdfPath();
    statusBar()->showMessage(QStringLiteral("Jobber med ") + pdf);
    {
        TBusyCursor busy;
        TArchiveDocuments::current().MakePdf(ArchiveDocumentPath(DocPath, *EditTable()), pdf);
    }
    statusBar()->clearMessage();
    UpdateDocumentMenu();
}

void TfrmEdtArkiv::OpenPdf()
{
    const QString pdf = PdfPath();
    if (ArchiveFiles::Exists(pdf))
        TArchiveDocuments::current().Open(pdf);
}

void TfrmEdtArkiv::DeletePdf()
{
    const QString pdf = PdfPath();
    if (!ArchiveFiles::Exists(pdf) || !HasCardRight(rtDelete))
        return;
    if (!Dialogs::current().yesNo(QStringLiteral("Vil du slette PDF-dokumentet?"), {}, zv::sys::DialogButton::No))
        return;
    if (!QFile::remove(pdf))
        Dialogs::current().message(QStringLiteral("Kunne ikke slette %1.").arg(pdf));
    UpdateDocumentMenu();
}

void TfrmEdtArkiv::ScanMainDocument()
{
    UpdatePdfActions();
    if (!acScan->isEnabled() || !DocumentAreaReady())
        return;
    TArchiveDocuments::current().ScanToPdf(this, QStringLiteral("Skann hoveddokument"), PdfPath());
    UpdateDocumentMenu();
}

void TfrmEdtArkiv::AddMainDocument()
{
    UpdatePdfActions();
    if (!acOpenMain->isEnabled() || !DocumentAreaReady())
        return;
    QFileDialog OpenDialog2(this, QStringLiteral("Legg til hoveddokument"));
    OpenDialog2.setObjectName(QStringLiteral("OpenDialog2"));
    OpenDialog2.setFileMode(QFileDialog::ExistingFile);
    OpenDialog2.setNameFilters({QStringLiteral("PDF-dokumenter (*.PDF *.pdf)"),
                                QStringLiteral("Word-dokumenter (*.DOC *.doc)")});
    if (OpenDialog2.exec() != QDialog::Accepted || OpenDialog2.selectedFiles().isEmpty())
        return;
    const QString chosen = OpenDialog2.selectedFiles().constFirst();
    const QString suffix = QFileInfo(chosen).suffix();
    if (suffix.isEmpty()) {
        Dialogs::current().message(QStringLiteral("Velg et PDF- eller Word-dokument."));
        return;
    }
    const QString target = ArchiveDocumentPath(DocPath, *EditTable(), QLatin1Char('.') + suffix.toUpper());
    if (QString refused; !MakeDocumentFolder(DocPath, target, refused)) {
        Dialogs::current().message(refused);
        return;
    }
    if (QFileInfo::exists(target)) {
        Dialogs::current().message(target + QStringLiteral(" finnes fra før."));
        return;
    }
    if (!QFile::copy(chosen, target)) {
        Dialogs::current().message(QStringLiteral("Kunne ikke kopiere %1 til %2.").arg(chosen, target));
        return;
    }
    // The copy is the card's own document, whatever marks the chosen file had.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    UpdateDocumentMenu();
}
