/*
 * Reads the message files of the data folder's mail/in and mail/out into list rows, sorts the rows
 * by a column and writes a chosen attachment to disk. ReadFolders runs MessageFiles for each
 * folder and ReadRow for each file. A message that fails to parse becomes a row marked unreadable
 * rather than an error. SaveAttachment and IsProgramFile serve the dialog when it shows an
 * attachment.
 */
#include "MailFolders.h"

#include "mail/MailMessage.h"

#include "sys/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>

using zv::sys::Folders;

QString TMailFolderRow::DateText() const
{
    // A message without a date shows an empty cell.
    return Date.isValid() ? Date.toString(QStringLiteral("dd.MM.yy hh:mm")) : QString();
}

namespace MailFolders {

QStringList MessageFiles(const QString& dataPath, bool incoming)
{
    const QString mail = Folders::findFile(dataPath, QStringLiteral("mail"));
    if (mail.isEmpty())
        return {};
    const QString folder = Folders::findFile(mail, incoming ? QStringLiteral("in") : QStringLiteral("out"));
    // An entry named "in" or "out" that is not a directory counts as a missing folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.eml")});
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    dir.setSorting(QDir::Name);
    QStringList files;
    for (const QFileInfo& info : dir.entryInfoList()) {
        // Every entry is checked again for its suffix in any case, for being a regular file and
        // for not being a link, regardless of the filters above.
        if (info.suffix().compare(QLatin1String("eml"), Qt::CaseInsensitive) == 0 && info.isFile() && !info.isSymLink())
            files << info.absoluteFilePath();
    }
    return files;
}

TMailFolderRow ReadRow(const QString& path, bool incoming)
{
    TMailFolderRow row;
    row.Incoming = incoming;
    row.Path = path;
    try {
        const zv::mail::MailMessage m = zv::mail::ReadMessageFile(path);
        row.From = m.from;
        row.Subject = m.subject;
        row.Date = m.date;
        row.HasAttachment = !m.attachments.isEmpty();
        if (row.HasAttachment)
            row.FirstAttachment = m.attachments.first().fileName;
    } catch (const zv::mail::MailError& e) {
        row.Readable = false;
        row.Problem = e.message();
    }
    return row;
}

QList<TMailFolderRow> ReadFolders(const QString& dataPath)
{
    QList<TMailFolderRow> rows;
    // Received messages come first, each folder in name order.
    for (bool incoming : {true, false})
        for (const QString& file : MessageFiles(dataPath, incoming))
            rows << ReadRow(file, incoming);
    return rows;
}

void SortRows(QList<TMailFolderRow>& rows, int column)
{
    auto text = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    switch (column) {
    case 2:
        // Stable sorting keeps rows with equal keys in their earlier order, for example received
        // before sent.
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) { return text(a.From, b.From); });
        break;
    case 3:
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const auto& a, const auto& b) { return text(a.Subject, b.Subject); });
        break;
    case 4:
        // By the moment, not by the shown text: "02.01.25" comes after "15.12.24".
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            // Rows without a date sort before all dated rows.
            if (a.Date.isValid() != b.Date.isValid())
                return !a.Date.isValid();
            return a.Date < b.Date;
        });
        break;
    // Other columns leave the order as it is.
    default: break;
    }
}

QString SaveAttachment(const zv::mail::MailAttachment& attachment, const QString& folder)
{
    const QString path = QDir(folder).filePath(zv::mail::SafeAttachmentName(attachment.fileName));
    // An existing file, or a link (including a dangling one, which exists() reports as absent), is
    // removed first. That lets the NewOnly open below succeed and keeps it from writing through a
    // link.
    if (QFileInfo(path).isSymLink() || QFileInfo::exists(path))
        QFile::remove(path);
    QFile file(path);
    // NewOnly fails if anything has reappeared at the path, and the caller then gets an empty
    // path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return {};
    // The owner-only permissions are set before any data is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write or a failed flush removes the partial file.
    if (file.write(attachment.data) != attachment.data.size() || !file.flush()) {
        file.close();
        QFile::remove(path);
        return {};
    }
    return path;
}

bool IsProgramFile(const QString& path)
{
    static const char* const kPrograms[] = {
        "application/x-executable",   "application/x-sharedlib",       "application/x-pie-executable",
        "application/x-desktop",      "application/x-shellscript",     "application/x-ms-dos-executable",
        "application/x-msdownload",   "application/x-msi",             "application/x-ms-shortcut",
        "application/x-java-archive", "application/x-bat",             "application/x-perl",
        "text/x-python",              "text/x-python3",                "application/x-python-code",
        "application/vnd.microsoft.portable-executable", "application/x-executable-script",
    };
    const QMimeDatabase db;
    // One type is judged by content and name, the other by name alone. Either can flag the file,
    // and inherits() also catches subtypes of the listed types.
    const QList<QMimeType> types{db.mimeTypeForFile(path, QMimeDatabase::MatchDefault),
                                 db.mimeTypeForFile(path, QMimeDatabase::MatchExtension)};
    for (const QMimeType& type : types)
        for (const char* program : kPrograms)
            if (type.inherits(QString::fromLatin1(program)))
                return true;
    return false;
}

} // namespace MailFolders
