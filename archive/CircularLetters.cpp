/*
 * Plain string helpers for circular letters: splitting a name at its first line break, building
 * the texts shown to the user, reading the journal key from a document's file name and formatting
 * recipient rows. Each function is a pure transform with no shared state, so they can be called in
 * any order.
 */
#include "CircularLetters.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace CircularLetters {

std::pair<QString, QString> SplitName(const QString& name)
{
    // Any of the three line-break conventions counts. The static pattern is compiled once for all
    // calls.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QRegularExpressionMatch m = lineBreak.match(name);
    if (!m.hasMatch())
        return {name, QString()};
    // Only the rest is trimmed, not the first line: "Firma AS\r\n  Avd. Nord" gives "Firma AS" and
    // "Avd. Nord".
    return {name.left(m.capturedStart()), name.mid(m.capturedEnd()).trimmed()};
}

QString MissingEmailsQuestion(const QStringList& names)
{
    // An empty result tells the caller that nobody lacks an address, so no question is asked.
    if (names.isEmpty())
        return {};
    QString text = QStringLiteral("Det mangler e-postadresser for:");
    // '\r' separates lines in all of these texts; each name is trimmed and gets three trailing
    // blanks.
    for (const QString& n : names)
        text += QLatin1Char('\r') + n.trimmed() + QStringLiteral("   ");
    return text + QStringLiteral("\r... vil du likevel fortsette?");
}

QString PrepareFailureText(const QString& error, const QString& code, const QString& name, const QString& address,
                           const QString& postLine)
{
    const QString r = QStringLiteral("\r");
    // The post line follows "Poststed:" directly, with no blank between them.
    return error + r + QString(63, QLatin1Char('-')) + r + QStringLiteral("Kunne ikke lage rundskriv av det valgte brevet!")
           + r + QStringLiteral("Vis det aktive dokumentet (klikk på oppgavelinjen) og") + r
           + QStringLiteral("sjekk at navnet i brevet er nøyaktig likt navnet på arkivkortet,") + r
           + QStringLiteral("at det er registrert både adresse og poststed,") + r
           + QStringLiteral("eller at navnet ikke ligger i en topptekst og forsøk igjen:") + r + QString(64, QLatin1Char('-'))
           + r + QStringLiteral("Kode:    ") + code + r + QStringLiteral("Navn:    ") + name + r + QStringLiteral("Adresse: ")
           + address + r + QStringLiteral("Poststed:") + postLine;
}

bool JournalKeyOfDocument(const QString& documentPath, QString& aar, QString& jrnlnr)
{
    const QString name = QFileInfo(documentPath).completeBaseName();
    // The pattern is anchored, so the whole base name must be "A" or "a" and then exactly seven
    // digits. "a2600012.doc" gives "26" and "00012"; "A260012.DOC" fails, and `aar` and `jrnlnr`
    // are left untouched.
    static const QRegularExpression shape(QStringLiteral("^[Aa](\\d{2})(\\d{5})$"));
    const QRegularExpressionMatch m = shape.match(name);
    if (!m.hasMatch())
        return false;
    aar = m.captured(1);
    jrnlnr = m.captured(2);
    return true;
}

QString LetterRecipientText(const QString& navn, const QString& navn2, const QString& adr2, const QString& postnr,
                            const QString& poststed)
{
    // The names and the address are trimmed; postnr and poststed are used as given.
    return navn.trimmed() + QLatin1Char(' ') + navn2.trimmed() + QStringLiteral(", ") + adr2.trimmed()
           + QStringLiteral(" ,") + postnr + QLatin1Char(' ') + poststed;
}

QString MailRecipientText(const QString& navn, const QString& navn2, const QString& postnr, const QString& poststed)
{
    return navn.trimmed() + QLatin1Char(' ') + navn2.trimmed() + QStringLiteral(", ") + postnr + QLatin1Char(' ')
           + poststed;
}

QString AttachmentName(const QString& documentPath)
{
    // Only the last suffix is replaced, whatever the file actually holds.
    return QFileInfo(documentPath).completeBaseName() + QStringLiteral(".odt");
}

} // namespace CircularLetters
