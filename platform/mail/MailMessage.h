// MailMessage: what the program reads of one e-mail message: its sender,
// subject and date, the text of its body and its attachments. Two kinds of
// file hold one: an Internet message (".eml", MIME), read with GMime, which
// undoes transfer encodings (quoted-printable, base64), character sets and
// folded and encoded header lines; and an Outlook message (".msg", a compound
// file of properties), read with libgsf.
//
// Reading never writes anywhere. Attachment names are given as the message
// names them, which may hold anything (folders, control characters): a name
// used for a file goes through SafeAttachmentName first.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <stdexcept>

namespace zv::mail {

struct MailAttachment {
    QString fileName;      // as the message names it
    QByteArray data;       // the decoded content
};

struct MailMessage {
    QString from;          // the From line as text: "Navn <adresse>"
    QString subject;
    QString dateText;      // the Date header as written (empty when none)
    QDateTime date;        // invalid when the message carries no date
    QString body;          // the text of the body, decoded to Unicode
    bool bodyIsHtml = false;
    // Whether the body's part declared a transfer encoding (quoted-printable,
    // base64) that was undone; a body without one is as the sender wrote it.
    bool bodyEncoded = false;
    QList<MailAttachment> attachments;
};

// A file or data that is no readable mail message; message() is Norwegian.
class MailError : public std::runtime_error {
public:
    explicit MailError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// An Internet message from its bytes (as a ".eml" file or "message/rfc822"
// data holds it). Throws MailError when the bytes carry no message header.
MailMessage ReadInternetMessage(const QByteArray& raw);
// An Outlook message file. Throws MailError when the file cannot be read or
// is no Outlook message.
MailMessage ReadOutlookMessage(const QString& path);
// Either kind of message file, told apart by its content (an Outlook message
// is a compound file, whatever its name). Throws MailError.
MailMessage ReadMessageFile(const QString& path);
// Whether the bytes begin like a compound file (the Outlook message format).
bool IsCompoundFile(const QByteArray& head);

// A name a message gives its attachment, made safe to use as a file name in
// a folder of our own: the base name only (any folder part, "/" or "\",
// dropped), without control and format characters, without leading dots and
// blanks or trailing dots and blanks, at most 120 characters (the extension
// kept). "vedlegg" when nothing is left.
QString SafeAttachmentName(const QString& name);

} // namespace zv::mail
