/*
 * Pure decisions of the archive card window, computed only from the strings and flags passed in:
 * card rights, answer kinds, delete refusals, document menu kinds, voiding text and the caption.
 * Each function returns a value and keeps no state, so the window may call them in any order and
 * as often as it likes.
 */
#include "ArchiveCardRules.h"

#include "core/uSecClass.h"

namespace ArchiveCard {

bool HasCardRight(uint8_t rights, uint8_t mask, const QString& saksbeh, const QString& userCode)
{
    // The system bit wins in both branches: rights that have rtSystem set but lack a bit of the
    // mask still give true.
    const bool system = (rights & rtSystem) != 0;
    if ((rights & mask) != mask)
        return system;
    // Both codes are trimmed before comparing, so a space-padded case officer code such as "AB  "
    // still matches the user code "AB".
    return system || saksbeh.trimmed() == userCode.trimmed();
}

QString AnswerKind(const QString& innut)
{
    if (innut == QLatin1String("I"))
        return QStringLiteral("M");
    if (innut == QLatin1String("X"))
        return QStringLiteral("Y");
    return {};
}

bool OffersAnswer(const QString& innut, const QString& status)
{
    // Both parts must hold: an "I" card with any status other than exactly "S" offers no answer.
    return !AnswerKind(innut).isEmpty() && status == QLatin1String("S");
}

QStringList AnswerCopiedFields()
{
    return {QStringLiteral("REKV"),     QStringLiteral("ARKSAK"), QStringLiteral("KFELLES"),
            QStringLiteral("KFAG"),     QStringLiteral("KTILLEGG"), QStringLiteral("SAKAAR"),
            QStringLiteral("SAKNR"),    QStringLiteral("SAKSBEH"), QStringLiteral("ARKSTED"),
            QStringLiteral("OVERSKRIFT")};
}

QString DeleteRefusal(bool isLastCard, const QString& status, const QString& innut, bool hasDocument)
{
    // The checks run in this order and the first one that fails gives the message, so a card that
    // is not the last one and has a document reports only the last-card rule.
    if (!isLastCard)
        return QStringLiteral("Du kan kun slette siste kort/dokumentet.");
    if (status == QLatin1String("B"))
        return QStringLiteral("Du kan ikke slette et kort/dokument med status 'Behandlet'");
    if (innut == QLatin1String("B"))
        return QStringLiteral("Denne posten kan bare slettes fra tilsynsdelen.");
    if (hasDocument)
        return QStringLiteral("Du kan ikke slette et arkivkort \rfør du har slettet dokumentet.");
    return {};
}

bool HasDocumentMenu(const QString& innut, bool kindJustChanged)
{
    // With the kind just changed, "I" and "U" drop out of the letters. Only the first character is
    // tested, so "Xyz" counts as "X", and an empty kind never has the menu.
    const QString kinds = kindJustChanged ? QStringLiteral("BMNSXY") : QStringLiteral("BIMNSUXY");
    return !innut.isEmpty() && kinds.contains(innut.at(0));
}

QString StatusForKind(const QString& innut)
{
    if (innut == QLatin1String("I"))
        return QStringLiteral("S");
    if (innut == QLatin1String("M"))
        return QStringLiteral("U");
    return {};
}

QString VoidedTitle(const QDate& today, const QString& userName)
{
    // The date is written as day.month.four-digit year between the fixed star markers and the user
    // name.
    return QStringLiteral("****** Makulert ") + today.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" av ")
           + userName + QStringLiteral(" ******");
}

QString VoidedRemarks(const QString& merknad, const QString& title)
{
    // Memo text keeps the line breaks of the programs that share the tables.
    return merknad + QStringLiteral("\r\n") + QStringLiteral("Original overskrift: ") + title;
}

bool ShowKCodeFrame(bool useKCodes, bool browsing, const QString& arksak, const QStringList& kcodes)
{
    if (!useKCodes)
        return false;
    // A card that is not being browsed, or that has a blank archive key, always shows the frame. A
    // browsed card with a key shows it only when at least one K-code holds non-blank text.
    if (!browsing || arksak.trimmed().isEmpty())
        return true;
    for (const QString& k : kcodes)
        if (!k.trimmed().isEmpty())
            return true;
    return false;
}

QString Caption(bool inserting, const QString& addresseeName, const QString& title)
{
    if (inserting)
        return QStringLiteral("Arkivkort: Ny...");
    // Only the title is trimmed; the addressee name is used as given.
    return QStringLiteral("Arkivkort: ") + addresseeName + QStringLiteral(" / ") + title.trimmed();
}

} // namespace ArchiveCard
