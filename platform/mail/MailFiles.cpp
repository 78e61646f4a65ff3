#include "MailMessage.h"

#include <QFile>
#include <QFileInfo>

namespace zv::mail {

namespace {

constexpr int kMaxNameLength = 120;

bool Unwanted(QChar c)
{
    const QChar::Category cat = c.category();
    return cat == QChar::Other_Control || cat == QChar::Other_Format || cat == QChar::Other_Surrogate
           || cat == QChar::Other_NotAssigned || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph;
}

} // namespace

bool IsCompoundFile(const QByteArray& head)
{
    return head.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
}

MailMessage ReadMessageFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw MailError(QStringLiteral("Kunne ikke lese ") + QFileInfo(path).fileName() + QStringLiteral(": ")
                        + file.errorString());
    if (IsCompoundFile(file.peek(8))) {
        file.close();
        return ReadOutlookMessage(path);
    }
    return ReadInternetMessage(file.readAll());
}

QString SafeAttachmentName(const QString& name)
{
    QString base = name;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.mid(base.lastIndexOf(QLatin1Char('/')) + 1);
    QString clean;
    clean.reserve(base.size());
    for (QChar c : base)
        if (!Unwanted(c)) clean += c;
    qsizetype first = 0;
    while (first < clean.size() && (clean[first] == QLatin1Char('.') || clean[first].isSpace())) ++first;
    qsizetype end = clean.size();
    while (end > first && (clean[end - 1] == QLatin1Char('.') || clean[end - 1].isSpace())) --end;
    clean = clean.mid(first, end - first);
    if (clean.size() > kMaxNameLength) {
        const qsizetype dot = clean.lastIndexOf(QLatin1Char('.'));
        const QString ext = dot > 0 && clean.size() - dot <= 10 ? clean.mid(dot) : QString();
        clean = clean.left(kMaxNameLength - ext.size()) + ext;
    }
    return clean.isEmpty() ? QStringLiteral("vedlegg") : clean;
}

} // namespace zv::mail
