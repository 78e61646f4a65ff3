#include "CardAttachments.h"

#include "core/ArchiveDocumentPath.h"
#include "core/uGlobals.h"

#include "db/TextFit.h"
#include "office/ZipArchive.h"
#include "sys/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CardAttachments {

QString ZipPath(const QString& documentPath)
{
    return WithExtension(documentPath, ArchiveExt::Zip);
}

namespace {

// The extension a shortened name keeps.
QString ExtensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && name.size() - dot <= 10 ? name.mid(dot) : QString();
}

// `name` shortened to the width before its extension, with `mark` (which
// may be empty) put before the extension.
QString Shortened(const QString& name, const QString& mark)
{
    if (mark.isEmpty() && name.size() <= kNameWidth)
        return name;
    const QString ext = ExtensionOf(name);
    const QString base = name.left(name.size() - ext.size());
    return base.left(kNameWidth - ext.size() - mark.size()).trimmed() + mark + ext;
}

} // namespace

QString StorableFileName(const QString& filePath, zv::db::CodePage cp)
{
    QString name = filePath;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return zv::db::storableText(name.mid(name.lastIndexOf(QLatin1Char('/')) + 1), cp);
}

QString EntryName(const QString& filePath, zv::db::CodePage cp)
{
    return Shortened(StorableFileName(filePath, cp), QString());
}

bool IsShortened(const QString& filePath, zv::db::CodePage cp)
{
    return StorableFileName(filePath, cp).size() > kNameWidth;
}

TPlace PlaceOf(const QString& filePath, const zv::office::ZipArchive* archive, const QStringList& rowNames,
               zv::db::CodePage cp)
{
    TPlace place;
    const QString whole = StorableFileName(filePath, cp);
    place.Entry = Shortened(whole, QString());
    if (!IsShortened(filePath, cp)) {
        place.Replaces = archive && archive->find(place.Entry) >= 0;
        return place;
    }
    place.Comment = whole;
    if (archive)
        for (const zv::office::ZipEntry& e : archive->entries())
            if (e.comment.compare(whole, Qt::CaseInsensitive) == 0) {
                place.Entry = e.fileName;
                place.Replaces = true;
                return place;
            }
    const auto taken = [&](const QString& name) {
        return (archive && archive->find(name) >= 0) || rowNames.contains(name, Qt::CaseInsensitive);
    };
    for (int n = 2; taken(place.Entry); ++n)
        place.Entry = Shortened(whole, QStringLiteral("~") + QString::number(n));
    return place;
}

int FindEntry(const zv::office::ZipArchive& archive, const QString& rowName, zv::db::CodePage cp)
{
    const int exact = archive.find(rowName);
    if (exact >= 0)
        return exact;
    for (int i = 0; i < archive.entries().size(); ++i) {
        const QString storable = zv::db::storableText(archive.entries()[i].fileName, cp);
        // Made storable and shortened as it is now, or cut at the width as
        // a row kept a long name it was given whole.
        if (Shortened(storable, QString()).compare(rowName, Qt::CaseInsensitive) == 0
            || (storable.size() > kNameWidth && storable.left(kNameWidth).compare(rowName, Qt::CaseInsensitive) == 0))
            return i;
    }
    return -1;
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
