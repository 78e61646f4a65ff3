/*
 * Finds the lock file a word processor leaves beside an open document and reads who holds it. From
 * that it builds the message thrown as OfficeError when the document may not be touched.
 */
#include "DocumentLock.h"

#include "OfficeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zv::office {

std::optional<DocumentLock> documentLock(const QString& path)
{
    const QFileInfo info(path);
    // For "docs/letter.odt" this is "docs/.~lock.letter.odt#".
    const QString lockFile = info.absoluteDir().filePath(QStringLiteral(".~lock.%1#").arg(info.fileName()));
    if (!QFileInfo::exists(lockFile))
        return std::nullopt;
    DocumentLock lock;
    lock.lockFile = lockFile;
    QFile file(lockFile);
    // An unreadable lock file still counts as a lock, with user and host left empty.
    if (file.open(QIODevice::ReadOnly)) {
        // ",<user>,<host>,<time>,<profile>;" as LibreOffice writes it.
        const QStringList parts = QString::fromUtf8(file.read(4096)).split(QLatin1Char(','));
        // Field 0 is what precedes the first comma, so the user is field 1 and the host field 2.
        // Fewer than three fields leave both empty.
        if (parts.size() > 2) {
            lock.user = parts.at(1).trimmed();
            lock.host = parts.at(2).trimmed();
        }
    }
    return lock;
}

QString openElsewhereText(const QString& path, const DocumentLock& lock)
{
    QString who;
    // Names both, either one, or no one when both are empty.
    if (!lock.user.isEmpty() && !lock.host.isEmpty())
        who = QStringLiteral(" hos %1 på %2").arg(lock.user, lock.host);
    else if (!lock.user.isEmpty() || !lock.host.isEmpty())
        who = QStringLiteral(" hos %1").arg(lock.user.isEmpty() ? lock.host : lock.user);
    return QStringLiteral("Dokumentet %1 er åpent%2.\rLukk det der først.\r\r"
                          "(Er det ikke åpent noe sted, kan låsefilen %3 slettes.)")
        .arg(path, who, lock.lockFile);
}

void refuseWhenOpenElsewhere(const QString& path)
{
    if (const auto lock = documentLock(path))
        throw OfficeError(openElsewhereText(path, *lock));
}

} // namespace zv::office
