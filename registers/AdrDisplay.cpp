/*
 * Turns an addressee's stored fields into what the list and record windows show: the status text,
 * the displayed id, the list name, and the row and date colours.
 */
#include "AdrDisplay.h"

#include "AdrActiveRule.h"

#include "core/uGlobals.h"

namespace {

constexpr TCodePair kAdrStatuses[] = {
    {"A", "Autorisert"},   {"G", "Godkjent"},        {"O", "Opphørt"},        {"S", "Stengt"},
    {"P", "Plangodkjent"}, {"N", "Nektet godkjent"}, {"F", "Foreløpig reg."},
};

} // namespace

QString AdrStatusName(const QString& status)
{
    return DecodePair(status.trimmed(), kAdrStatuses);
}

QString AdrIdText(const QString& hostMunicipality, const QString& virid)
{
    return QStringLiteral("ZorID: ") + hostMunicipality.trimmed() + PadZero(virid, 7);
}

QString AdrListName(const QString& navn, const QString& tilknyttet)
{
    return tilknyttet.trimmed().isEmpty() ? navn : QStringLiteral("..") + navn;
}

QColor AdrRowColor(const QString& navn, const QString& tilknyttet)
{
    // The inactive test comes first, so an inactive attached addressee is grey, not blue.
    if (HasInactiveMark(navn)) return QColor(Qt::gray);
    if (!tilknyttet.trimmed().isEmpty()) return QColor(Qt::blue);
    return {};
}

QColor GodkjTilColor(const QDate& godkjTil, const QDate& today)
{
    // An invalid date is never before today, so it stays blue.
    return godkjTil.isValid() && godkjTil < today ? QColor(Qt::red) : QColor(Qt::blue);
}
