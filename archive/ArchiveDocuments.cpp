#include "ArchiveDocuments.h"

#include "core/ArchiveDocumentPath.h"

#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QFile>
#include <QFileInfo>

TArchiveDocuments& TArchiveDocuments::standard()
{
    static TArchiveDocuments documents;
    return documents;
}

QString TArchiveDocuments::NotAvailableText()
{
    return QStringLiteral("Dokumenter er ikke tilgjengelige ennå.");
}

bool TArchiveDocuments::NotAvailable()
{
    zv::sys::Dialogs::current().information(NotAvailableText(), QStringLiteral("Dokument"));
    return false;
}

bool TArchiveDocuments::Available() const
{
    return false;
}

bool TArchiveDocuments::Open(const QString&)
{
    return NotAvailable();
}

bool TArchiveDocuments::Print(const QString&)
{
    return NotAvailable();
}

bool TArchiveDocuments::MergeArchiveCard(QWidget*, uint32_t, const QString&)
{
    return NotAvailable();
}

bool TArchiveDocuments::SendAsAttachment(const QString&, const QString&, const QString&, const QString&)
{
    return NotAvailable();
}

bool TArchiveDocuments::CardFunction(const QString&, const QString&)
{
    return NotAvailable();
}

namespace ArchiveFiles {

bool Exists(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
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
