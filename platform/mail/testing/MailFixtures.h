// For tests: the stored mail messages of platform/mail/tests/fixtures (a
// quoted-printable ISO-8859-1 complaint, a base64 UTF-8 report with hostile
// attachment names, an HTML newsletter, a plain and HTML alternative, an
// old message without declared encoding, a damaged file).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace zv::mail::testing {

inline QString MailFixture(const char* name)
{
    return QStringLiteral(ZV_SOURCE_DIR "/platform/mail/tests/fixtures/") + QString::fromLatin1(name);
}

inline QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace zv::mail::testing
