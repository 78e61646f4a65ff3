#include "CardAttachments.h"

#include "core/ArchiveDocumentPath.h"
#include "core/uGlobals.h"

#include "sys/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CardAttachments {

QString ZipPath(const QString& documentPath)
{
    return WithExtension(documentPath, ArchiveExt::Zip);
}

QString EntryName(const QString& filePath)
{
    QString name = filePath;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.size() <= kNameWidth)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot > 0 && name.size() - dot <= 10 ? name.mid(dot) : QString();
    return name.left(kNameWidth - ext.size()) + ext;
}

QString ExtractionFolder()
{
    const QString base = LocalPath.trimmed().isEmpty() ? zv::sys::Folders::tempFolder() : LocalPath;
    const QString folder = QDir(base).filePath(QStringLiteral("zip"));
    if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

void ClearExtractionFolder()
{
    const QString base = LocalPath.trimmed().isEmpty() ? zv::sys::Folders::tempFolder() : LocalPath;
    QDir folder(QDir(base).filePath(QStringLiteral("zip")));
    if (!folder.exists())
        return;
    for (const QString& f : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        folder.remove(f);
}

} // namespace CardAttachments
