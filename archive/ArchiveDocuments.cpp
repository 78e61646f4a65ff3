/*
 * Holds the standard TArchiveDocuments, the slot that keeps the card merge, and the ArchiveFiles
 * helpers. Open, Print and MakePdf pass the path to the current word processor service.
 * MergeArchiveCard runs the template chooser first and only then reads the merge slot. The slot is
 * a function-local static that SetArchiveCardMerge fills and that each MergeArchiveCard call
 * reads, so a merge installed after start-up still takes effect.
 */
#include "ArchiveDocuments.h"

#include "core/ArchiveDocumentPath.h"
#include "core/uGlobals.h"

#include "ScanDialog.h"
#include "frmMailMerge.h"
#include "zvDlgSendDokument.h"

#include "framework/FormClassRegistry.h"
#include "framework/WindowOwner.h"
#include "office/DocumentLock.h"
#include "office/OfficeError.h"
#include "office/WordProcessor.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TArchiveDocuments& TArchiveDocuments::standard()
{
    // The function-local static is built on first use and lives until the program exits.
    static TArchiveDocuments documents;
    return documents;
}

QString TArchiveDocuments::DocumentFolderMissingText()
{
    return DocumentAreaMissingText();
}

bool TArchiveDocuments::NotAvailable()
{
    ShowNotYetAvailable();
    // Always false, so a caller can return this result directly.
    return false;
}

bool TArchiveDocuments::Available() const
{
    return true;
}

bool TArchiveDocuments::Open(const QString& path)
{
    // doOrTell wraps the edit call and gives the bool that is returned; the path is captured by
    // reference for the duration of the call.
    return zv::office::doOrTell([&] { zv::office::WordProcessor::current().edit(path); });
}

bool TArchiveDocuments::Print(const QString& path)
{
    return zv::office::doOrTell([&] { zv::office::WordProcessor::current().print(path); });
}

bool TArchiveDocuments::MergeArchiveCard(QWidget* owner, uint32_t cardRecNo, const QString& path)
{
    TfrmMailMerge chooser(owner);
    chooser.SetTemplateKind(QLatin1Char('A'));
    // Any result other than Merge, cancel included, ends here before the merge slot is read.
    if (chooser.exec() != TfrmMailMerge::Merge)
        return false;
    const TArchiveCardMerge& merge = ArchiveCardMerge();
    // An empty std::function means no merge was installed. The user gets the not-available notice
    // instead of a call that would throw std::bad_function_call.
    if (!merge) {
        ShowNotYetAvailable();
        return false;
    }
    return merge(owner, cardRecNo, chooser.TemplateFile, path);
}

bool TArchiveDocuments::SendAsAttachment(const QString& path, const QString& recipient, const QString& subject,
                                         const QString& body)
{
    // The mail is shown before it goes, owned by the window the user works in.
    TfrmDlgSendDokument dialog(WindowOwner(), path, recipient, subject, body);
    return dialog.exec() == QDialog::Accepted;
}

bool TArchiveDocuments::CanMakePdf() const
{
    return !zv::office::LibreOffice::program().isEmpty();
}

bool TArchiveDocuments::MakePdf(const QString& document, const QString& pdf)
{
    try {
        zv::office::WordProcessor::current().convertToPdf(document, pdf);
    } catch (const zv::office::OfficeError& e) {
        zv::sys::Dialogs::current().message(QStringLiteral("PDF-dokumentet ble ikke laget.\r") + e.message());
        return false;
    }
    return true;
}

bool TArchiveDocuments::ScanToPdf(QWidget* owner, const QString& caption, const QString& pdfPath)
{
    return ScanIntoPdf(owner, caption, pdfPath);
}

QStringList TArchiveDocuments::ScanAttachments(QWidget* owner)
{
    // Named by the time of the scan, as the attachment is known in the
    // card's archive.
    const QString base = LocalPath.trimmed().isEmpty() ? zv::sys::Folders::tempFolder() : LocalPath;
    // The file name is twelve digits (day, month, two-digit year, hour, minute, second) plus the
    // PDF extension. It goes in the local work folder, or in the temp folder when LocalPath is
    // blank.
    const QString file = QDir(base).filePath(
        zv::sys::Clock::current().now().toString(QStringLiteral("ddMMyyhhmmss")) + ArchiveExt::Pdf);
    // Clears any earlier file of the same name before the scan writes to it.
    QFile::remove(file);
    if (!ScanToPdf(owner, QStringLiteral("Skann dokument"), file))
        return {};
    return {file};
}

namespace {

TArchiveCardMerge& CardMergeSlot()
{
    static TArchiveCardMerge merge;
    return merge;
}

} // namespace

void SetArchiveCardMerge(TArchiveCardMerge merge)
{
    CardMergeSlot() = std::move(merge);
}

const TArchiveCardMerge& ArchiveCardMerge()
{
    return CardMergeSlot();
}

namespace ArchiveFiles {

bool Exists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool InUse(const QString& path)
{
    return zv::office::documentLock(path).has_value();
}

bool SetReadOnly(const QString& path, bool on)
{
    QFile file(path);
    QFileDevice::Permissions p = file.permissions();
    const QFileDevice::Permissions write = QFileDevice::WriteOwner | QFileDevice::WriteUser;
    // Turning the mark on clears all four write bits. Turning it off adds back only the owner and
    // user write bits, so group and other stay as they were.
    p = on ? (p & ~(write | QFileDevice::WriteGroup | QFileDevice::WriteOther)) : (p | write);
    if (!file.setPermissions(p))
        return false;
    // Success is judged by reading the permissions again: the owner write bit must now be the
    // opposite of on.
    return bool(QFile(path).permissions() & QFileDevice::WriteOwner) != on;
}

QStringList DeleteWithCompanions(const QString& mainDocument)
{
    QStringList failed;
    QStringList files{mainDocument};
    for (const QString& ext : {ArchiveExt::Pdf, ArchiveExt::Tiff, ArchiveExt::Zip, ArchiveExt::Msg})
        files << WithExtension(mainDocument, ext);
    for (const QString& f : files) {
        // The name is looked up in its folder, and the name found there is the one deleted. A
        // companion that is not found is skipped and not reported as failed.
        const QString onDisk = zv::sys::Folders::findFile(QFileInfo(f).absolutePath(), QFileInfo(f).fileName());
        if (onDisk.isEmpty())
            continue;
        if (!QFile::remove(onDisk))
            failed << onDisk;
    }
    // An empty list means every file that was found was deleted.
    return failed;
}

} // namespace ArchiveFiles
