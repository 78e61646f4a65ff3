/*
 * Writes and reads a saved query file through the Windows-1252 text helpers, turning line breaks
 * into blanks in both directions so the expression stays on one line. Writing goes through
 * QSaveFile, so the target file is replaced only when commit succeeds.
 */
#include "uSavedQuery.h"

#include "db/TableText.h"
#include "sys/SystemText.h"

#include <QFile>
#include <QSaveFile>

QString SavedQueryFilter() { return QStringLiteral("Tibro-spørringer (*.tvr)"); }

QString SavedQuerySuffix() { return QStringLiteral("tvr"); }

bool WriteSavedQuery(const QString& path, const QString& expression, QString* error)
{
    QString line = expression;
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const std::string bytes = zv::db::encodeText(line, zv::db::CodePage::Win1252, '\0');
    // Any '\0' in the encoded bytes refuses the whole write before the file is opened, so nothing
    // partial reaches the disk.
    if (bytes.find('\0') != std::string::npos) {
        if (error) *error = QStringLiteral("Uttrykket har tegn som ikke kan lagres i spørringsfilen.");
        return false;
    }
    QSaveFile file(path);
    // The line ends with CRLF; a failed open, write or commit leaves the existing file untouched
    // and reports the file's error text through norwegianReason.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())
        || file.write("\r\n", 2) != 2 || !file.commit()) {
        if (error) *error = zv::sys::norwegianReason(file.errorString());
        return false;
    }
    return true;
}

std::optional<QString> ReadSavedQuery(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    QString text = zv::db::decodeText(std::string_view(bytes.constData(), size_t(bytes.size())),
                                      zv::db::CodePage::Win1252);
    // A file edited elsewhere may span several lines; they are joined with blanks before trimming,
    // so "A\r\nB" reads as "A  B".
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}
