#include "DocumentMail.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace DocumentMail {

QString Refusal(const QString& server, const QString& from, const QString& to)
{
    if (server.trimmed().isEmpty())
        return QStringLiteral("Det er ikke satt noen SMTP-server i innstillingene.");
    if (from.trimmed().isEmpty())
        return QStringLiteral("Din e-postadresse er ikke satt i innstillingene.");
    const QString address = to.trimmed();
    if (address.isEmpty())
        return QStringLiteral("Skriv inn mottakerens e-postadresse.");
    // One address, no blanks, separators or header breaks: it goes into the
    // envelope and the mail's header as it stands.
    static const QRegularExpression one(QStringLiteral("^[^\\s@<>,;\"]+@[^\\s@<>,;\"]+\\.[^\\s@<>,;\"]+$"));
    if (!one.match(address).hasMatch())
        return QStringLiteral("\"%1\" er ingen gyldig e-postadresse.").arg(address);
    return {};
}

zv::net::MailAttachment Attachment(const QString& path, const QByteArray& data)
{
    zv::net::MailAttachment a;
    a.data = data;
    const QFileInfo info(path);
    // An OpenDocument file is a zip whose first entry is "mimetype".
    if (data.startsWith("PK") && data.mid(30, 8) == "mimetype"
        && data.mid(38).startsWith("application/vnd.oasis.opendocument.text")) {
        a.fileName = info.completeBaseName() + QStringLiteral(".odt");
        a.mimeType = QStringLiteral("application/vnd.oasis.opendocument.text");
    } else {
        a.fileName = info.fileName();
        if (info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
            a.mimeType = QStringLiteral("application/pdf");
    }
    return a;
}

} // namespace DocumentMail
