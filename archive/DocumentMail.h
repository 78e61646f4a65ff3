// A card's document sent by e-mail ("Send dokument som vedlegg / e-post"):
// what must be in place before it goes, and how the document travels.
#pragma once

#include "net/SmtpMail.h"

#include <QByteArray>
#include <QString>

namespace DocumentMail {

// Why the mail cannot go (the text shown), or empty when it can: the mail
// server and the user's own address are set, and the recipient is one
// address with a name and a domain.
QString Refusal(const QString& server, const QString& from, const QString& to);

// The document as the recipient gets it. A document that holds OpenDocument
// text (whatever its extension says) travels as ".odt", so the recipient's
// program knows it; any other file keeps its name.
zv::net::MailAttachment Attachment(const QString& path, const QByteArray& data);

} // namespace DocumentMail
