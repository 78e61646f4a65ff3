/*
 * Pure helpers for deleting an inspection document: the card's journal key, the choice between
 * deleting and voiding the card, and a voided card's title and remarks.
 */
#include "MhvDocumentRules.h"

#include "core/JournalNumberRule.h"

QString MhvDocumentCardKey(const QString& aar, const QString& jrnlnr)
{
    return JournalYear(aar) + jrnlnr;
}

TMhvCardAction MhvCardOffer(bool found, bool last, bool referenced)
{
    if (!found)
        return TMhvCardAction::None;
    // Only the journal's last card with no references may be deleted; any other card that was
    // found is offered for voiding.
    return last && !referenced ? TMhvCardAction::Delete : TMhvCardAction::Void;
}

QString MhvVoidedTitle(const QDate& today, const QString& userCode)
{
    return QStringLiteral("****** Makulert ") + today.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" av ")
           + userCode.trimmed() + QStringLiteral(" ******");
}

QString MhvVoidedRemarks(const QString& remarks, const QString& title)
{
    return remarks + QStringLiteral("\r\nOriginal overskrift: ") + title;
}
