/*
 * Checks an inspection's required fields, gives the message that names them, and builds an order's
 * addressee block from trimmed name and address parts.
 */
#include "MhvRules.h"

QString InspectionIncompleteText()
{
    return QStringLiteral("Du må minst fylle ut:\rBedrift\rGjelder\rSaksbehander\rTilsynsdato");
}

bool InspectionComplete(const TInspectionEntry& entry)
{
    // Text of blanks only counts as missing, so "  " fails the check.
    return !entry.Virid.trimmed().isEmpty() && !entry.Gjelder.trimmed().isEmpty() && entry.TsnDato.isValid()
           && !entry.Saksbeh.trimmed().isEmpty();
}

QString MhvAddressBlock(const QString& navn, const QString& navn2, const QString& adresse, const QString& postnr,
                        const QString& poststed)
{
    return navn.trimmed() + QLatin1Char(' ') + navn2.trimmed() + QLatin1Char('\n') + adresse.trimmed()
           + QLatin1Char('\n') + postnr.trimmed() + QLatin1Char(' ') + poststed.trimmed();
}
