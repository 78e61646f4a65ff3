#include "ArchiveDocuments.h"

#include "core/ArchiveDocumentPath.h"

#include "frmMailMerge.h"

#include "framework/FormClassRegistry.h"
#include "office/DocumentLock.h"
#include "office/WordProcessor.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QFile>
#include <QFileInfo>

TArchiveDocuments& TArchiveDocuments::standard()
{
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
    return false;
}

bool TArchiveDocuments::Available() const
{
    return true;
}

bool TArchiveDocuments::Open(const QString& path)
{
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
    if (chooser.exec() != TfrmMailMerge::Merge)
        return false;
    const TArchiveCardMerge& merge = ArchiveCardMerge();
    if (!merge) {
        ShowNotYetAvailable();
        return false;
    }
    return merge(owner, cardRecNo, chooser.TemplateFile, path);
}

bool TArchiveDocuments::SendAsAttachment(const QString&, const QString&, const QString&, const QString&)
{
    return NotAvailable();
}

bool TArchiveDocuments::CardFunction(const QString&, const QString&)
{
    return NotAvailable();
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
    p = on ? (p & ~(write | QFileDevice::WriteGroup | QFileDevice::WriteOther)) : (p | write);
    if (!file.setPermissions(p))
        return false;
    return bool(QFile(path).permissions() & QFileDevice::WriteOwner) != on;
}

QStringList DeleteWithCompanions(const QString& mainDocument)
{
    QStringList failed;
    QStringList files{mainDocument};
    for (const QString& ext : {ArchiveExt::Pdf, ArchiveExt::Tiff, ArchiveExt::Zip, ArchiveExt::Msg})
        files << WithExtension(mainDocument, ext);
    for (const QString& f : files) {
        const QString onDisk = zv::sys::Folders::findFile(QFileInfo(f).absolutePath(), QFileInfo(f).fileName());
        if (onDisk.isEmpty())
            continue;
        if (!QFile::remove(onDisk))
            failed << onDisk;
    }
    return failed;
}

} // namespace ArchiveFiles
