// zv::net::sendMail: sends one plain-text mail, with files attached when it
// has any, through an SMTP server (libcurl). The connection is upgraded to
// TLS when the server offers it; no login is made (the office's server takes
// mail from its own workstations).
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

namespace zv::net {

// A file sent with a mail: its name as the recipient sees it and its bytes.
struct MailAttachment {
    QString fileName;
    QByteArray data;
    QString mimeType = QStringLiteral("application/octet-stream");
};

struct MailMessage {
    QString server;      // "smtp.example.no" or "smtp.example.no:2525"; port 25 when none
    QString from;
    QString to;
    QString subject;
    QString body;        // lines end in "\n"; sent as UTF-8
    QVector<MailAttachment> attachments;   // none: a plain text mail
    int timeoutSeconds = 30;
};

struct MailResult {
    bool ok = false;
    QString error;       // Norwegian
};

// "smtp://host:port" of a server setting.
QString smtpAddress(const QString& server);
// The message as it is handed to libcurl: headers, an empty line, the body,
// all lines ending in CR LF (libcurl doubles a leading "." on the wire).
// With attachments the body is the first part of a multipart/mixed message
// and each file follows in base64.
QByteArray mailText(const MailMessage& message);

MailResult sendMail(const MailMessage& message);

} // namespace zv::net
