#include "zvMailDrop.h"

#include "mail/MailMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

using zv::mail::MailError;

namespace {

QString CrLfLines(const QString& text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines.split(QLatin1Char('\n')).join(QStringLiteral("\r\n"));
}

bool IsMessageFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("eml") || suffix == QLatin1String("msg");
}

// The named and numbered character references of mail HTML.
QString ResolveReferences(const QString& text)
{
    static const QRegularExpression reference(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,8});"));
    static const QHash<QString, QString> named{
        {QStringLiteral("amp"), QStringLiteral("&")},    {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},     {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},   {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("aring"), QStringLiteral("å")},  {QStringLiteral("Aring"), QStringLiteral("Å")},
        {QStringLiteral("oslash"), QStringLiteral("ø")}, {QStringLiteral("Oslash"), QStringLiteral("Ø")},
        {QStringLiteral("aelig"), QStringLiteral("æ")},  {QStringLiteral("AElig"), QStringLiteral("Æ")},
        {QStringLiteral("eacute"), QStringLiteral("é")}, {QStringLiteral("ndash"), QStringLiteral("–")},
        {QStringLiteral("laquo"), QStringLiteral("«")},  {QStringLiteral("raquo"), QStringLiteral("»")},
    };
    QString out;
    qsizetype last = 0;
    for (auto it = reference.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(1);
        QString replacement = m.captured(0);
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                         : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                const char32_t c = code;
                replacement = QString::fromUcs4(&c, 1);
            }
        } else if (named.contains(name)) {
            replacement = named.value(name);
        }
        out += text.mid(last, m.capturedStart() - last) + replacement;
        last = m.capturedEnd();
    }
    return out + text.mid(last);
}

} // namespace

bool MailDropAccepts(const QMimeData& data)
{
    if (data.hasFormat(QString::fromLatin1(kMailMimeType)))
        return true;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile())
            return true;
    return false;
}

TMailDrop MailDropRead(const QMimeData& data)
{
    TMailDrop drop;
    if (data.hasFormat(QString::fromLatin1(kMailMimeType))) {
        try {
            const QByteArray message = data.data(QString::fromLatin1(kMailMimeType));
            TDroppedMail mail = ParseMailLines(message);
            mail.MailKind = TDroppedMail::Kind::Internet;
            mail.Data = message;
            drop.Mails << mail;
        } catch (const MailError& e) {
            drop.Unreadable << QStringLiteral("epost: ") + e.message();
        }
    }
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!IsMessageFile(path)) {
            drop.Files << path;
            continue;
        }
        const QString name = QFileInfo(path).fileName();
        try {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw MailError(file.errorString());
            if (zv::mail::IsCompoundFile(file.peek(8))) {
                file.close();
                const zv::mail::MailMessage m = zv::mail::ReadOutlookMessage(path);
                TDroppedMail mail;
                mail.MailKind = TDroppedMail::Kind::Outlook;
                mail.Sender = MailSenderLine(m.from, m.subject, m.dateText);
                mail.Subject = m.subject;
                mail.File = path;
                drop.Mails << mail;
            } else {
                TDroppedMail mail = ParseMailLines(file.readAll());
                mail.MailKind = TDroppedMail::Kind::Internet;
                mail.File = path;
                drop.Mails << mail;
            }
        } catch (const MailError& e) {
            drop.Unreadable << name + QStringLiteral(": ") + e.message();
        }
    }
    return drop;
}

TDroppedMail ParseMailLines(const QByteArray& message)
{
    const zv::mail::MailMessage m = zv::mail::ReadInternetMessage(message);
    TDroppedMail mail;
    mail.Sender = MailSenderLine(m.from, m.subject, m.dateText);
    mail.Subject = m.subject;
    QString body = m.bodyIsHtml ? HtmlToText(m.body) : CrLfLines(m.body);
    mail.Text = m.bodyEncoded ? body : DecodeMailLetters(body);
    return mail;
}

QString MailSenderLine(const QString& from, const QString& subject, const QString& date)
{
    return QStringLiteral("Fra: ") + from + QStringLiteral(" Emne: ") + subject + QStringLiteral(" Dato: ") + date;
}

QString HtmlToText(const QString& html)
{
    QString text = RemoveTagBlocks(RemoveTagBlocks(html, QStringLiteral("script")), QStringLiteral("head"));
    QString stripped;
    stripped.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('<')) {
            const qsizetype close = text.indexOf(QLatin1Char('>'), i);
            if (close >= 0) {
                i = close;
                continue;
            }
        }
        stripped += text[i];
    }
    stripped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    stripped.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    for (const QString& line : stripped.split(QLatin1Char('\n'))) {
        const QString resolved = ResolveReferences(line);
        if (!resolved.trimmed().isEmpty())
            lines << resolved;
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString RemoveTagBlocks(const QString& text, const QString& tag)
{
    const QString open = QLatin1Char('<') + tag;
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    QString out = text;
    qsizetype from = 0;
    for (;;) {
        qsizetype start = out.indexOf(open, from, Qt::CaseInsensitive);
        // "<header" is no "<head" block: the tag name must end there.
        while (start >= 0 && start + open.size() < out.size()) {
            const QChar next = out[start + open.size()];
            if (next == QLatin1Char('>') || next == QLatin1Char('/') || next.isSpace())
                break;
            start = out.indexOf(open, start + 1, Qt::CaseInsensitive);
        }
        if (start < 0)
            return out;
        const qsizetype end = out.indexOf(close, start, Qt::CaseInsensitive);
        if (end < 0)
            return out.left(start);
        out.remove(start, end + close.size() - start);
        from = start;
    }
}

QString DecodeMailLetters(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("=E5"), QStringLiteral("å"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("=F8"), QStringLiteral("ø"), Qt::CaseInsensitive);
    out.replace(QStringLiteral("=E6"), QStringLiteral("æ"), Qt::CaseInsensitive);
    return out;
}

QString DroppedMailEntryName(TDroppedMail::Kind kind, const QString& documentFileName, int number,
                             const QStringList& taken)
{
    const QString base = QFileInfo(documentFileName).completeBaseName();
    for (int n = std::max(number, 1);; ++n) {
        const QString name = kind == TDroppedMail::Kind::Outlook
                                 ? QStringLiteral("outl") + QString::number(n) + QStringLiteral(".msg")
                                 : QStringLiteral("M") + QString::number(n) + base.mid(1)
                                       + (kind == TDroppedMail::Kind::Internet ? QStringLiteral(".EML")
                                                                               : QStringLiteral(".TXT"));
        if (!taken.contains(name, Qt::CaseInsensitive))
            return name;
    }
}
