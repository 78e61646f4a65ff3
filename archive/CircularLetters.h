// The rules of circular letters, without windows or tables: how the card's
// letter is read for its recipient lines, what the user is told, and how the
// circular's rows are shown on the card.
//
// A circular is the card's main document sent to every recipient of the
// recipient file (rundskrv.dbf, written by the addressee list): the letter's
// name, address and post line of the card's addressee become the merge
// fields F01, F02 and F03 (and the code F04), and the letter is merged once
// per recipient. A letter whose name, address or post line cannot be found
// is not sent: every copy would carry the card addressee's own lines.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>

namespace CircularLetters {

// The name split at its first line break: the first line and the trimmed
// rest (empty when there is no line break).
std::pair<QString, QString> SplitName(const QString& name);

// The question when recipients lack an e-mail address ("" when none lacks one).
QString MissingEmailsQuestion(const QStringList& names);

// What the card window shows when the letter cannot be made a circular.
QString PrepareFailureText(const QString& error, const QString& code, const QString& name, const QString& address,
                           const QString& postLine);

// AAR and JRNLNR of an archive document's file name ("A2600012.DOC" gives
// "26" and "00012"); false for a name of another shape.
bool JournalKeyOfDocument(const QString& documentPath, QString& aar, QString& jrnlnr);

// The addressee as a row of the card's circular tabs shows it.
QString LetterRecipientText(const QString& navn, const QString& navn2, const QString& adr2, const QString& postnr,
                            const QString& poststed);
QString MailRecipientText(const QString& navn, const QString& navn2, const QString& postnr, const QString& poststed);

// The name a card's document has as an e-mail attachment: the program's
// documents are OpenDocument texts, which a recipient's program opens by the
// ".odt" name ("A2600012.DOC" gives "A2600012.odt").
QString AttachmentName(const QString& documentPath);

} // namespace CircularLetters
