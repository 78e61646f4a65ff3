// zvMailDrop: mails dragged from a mail program onto an archive card. On
// this desktop a mail arrives as a dropped message file (".eml", an Internet
// message, or ".msg", an Outlook message) or as "message/rfc822" data, which
// the mail programs of the Linux desktop offer. MailDropRead sorts a drop
// into the mails it holds, the plain files beside them and the message
// files that could not be read; the card stores each mail (TfrmEdtArkiv).
//
// Every dropped mail is kept whole, as the message it is: an Internet
// message (a ".eml" file or mail data) and an Outlook message alike keep
// their attachments, sender, date and subject. What is read of it is its
// sender line ("Fra: ... Emne: ... Dato: ...") and its subject, which the
// card offers as the attachment's title. ParseMailLines also gives the body
// decoded to plain text: transfer encodings and character sets undone, an
// HTML body reduced to its text lines, and in a body that declared no
// encoding the quoted letters of old Norwegian mail programs (=E5, =F8,
// =E6) turned into å, ø and æ.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

struct TDroppedMail {
    // Text: the body alone (what ParseMailLines reads); Internet: a whole
    // Internet message; Outlook: a whole Outlook message.
    enum class Kind { Text, Internet, Outlook };
    Kind MailKind = Kind::Text;
    QString Sender;     // "Fra: " + From + " Emne: " + Subject + " Dato: " + Date
    QString Subject;
    QString Text;       // the decoded body, lines joined by CR LF (not for Outlook)
    QString File;       // the dropped message file; empty for mail data
    QByteArray Data;    // Internet mail data dropped without a file
};

struct TMailDrop {
    QList<TDroppedMail> Mails;
    QStringList Files;         // dropped files that are no mail
    QStringList Unreadable;    // message files that could not be read: "name: reason"
    // Whether the drop held mail (read or not); a drop of plain files only
    // is attached file by file.
    bool HeldMail() const { return !Mails.isEmpty() || !Unreadable.isEmpty(); }
};

// The MIME type of mail data in a drop.
inline constexpr char kMailMimeType[] = "message/rfc822";

// Whether a drag carries something the card takes (files or mail data).
bool MailDropAccepts(const QMimeData& data);
// Sorts a drop; message files that cannot be read are listed, never thrown.
TMailDrop MailDropRead(const QMimeData& data);

// One Internet message as the card stores it. Throws zv::mail::MailError
// when the bytes are no message.
TDroppedMail ParseMailLines(const QByteArray& message);
// The sender line of a mail.
QString MailSenderLine(const QString& from, const QString& subject, const QString& date);
// The text lines of an HTML body: script and head blocks removed, every
// tag removed, character references resolved, and lines that hold nothing
// but blanks left out; lines joined by CR LF.
QString HtmlToText(const QString& html);
// `text` without its blocks of `tag` (letter case ignored, attributes
// allowed): from "<tag" to the end of "</tag>", or to the end of the text
// when the block is not closed.
QString RemoveTagBlocks(const QString& text, const QString& tag);
// "=E5", "=F8" and "=E6" (either letter case) as å, ø and æ; nothing else.
QString DecodeMailLetters(const QString& text);

// The entry name a dropped mail gets in the card's attachment archive: a
// text mail the card's document file name with its leading letter
// replaced by "M" and the attachment number put in front of the rest
// (A2600012.DOC, number 2: "M22600012.TXT"), an Internet message the same
// with ".EML" ("M22600012.EML"); an Outlook message "outl" + the number +
// ".msg". The number counts up from `number` until the name
// is not among `taken` (entry names, letter case ignored), so no mail
// replaces another.
QString DroppedMailEntryName(TDroppedMail::Kind kind, const QString& documentFileName, int number,
                             const QStringList& taken);
