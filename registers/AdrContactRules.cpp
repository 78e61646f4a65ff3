/*
 * Pure helpers for an addressee's contact log and appointments: entry numbering, reminder letters
 * and the code lists that windows offer and lists decode. The span getters hand out these file
 * constants, so a window and a list read the same codes. The list table adds E, which the record
 * window does not offer.
 */
#include "AdrContactRules.h"

#include <QStringList>

namespace {

const TCodePair kTypes[] = {{"T", "Telefon"}, {"M", "Møte"}, {"N", "Notat"}, {"A", "Annet"}};
const TCodePair kListTypes[] = {{"T", "Telefon"}, {"M", "Møte"}, {"N", "Notat"}, {"A", "Annet"}, {"E", "Epost"}};
const TCodePair kStatuses[] = {{"U", "Under arbeid"}, {"F", "Ferdigbehandlet"}};
const TCodePair kKinds[] = {{"M", "Møte"},          {"K", "Kurs"},       {"F", "Ferie"},
                            {"I", "Inspeksjon"},    {"R", "Revisjon"},   {"T", "Tilleggtilsyn"},
                            {"P", "Prøveuttak"},    {"V", "Veiledning"}, {"A", "Annet"}};
const char* const kClasses[] = {"1 - Lovbestemt", "2 - Betydelig helserisiko", "3 - Middels helserisiko",
                                "4 - Lav helserisko", "5 - Ubetydelig helserisko"};

} // namespace

QString NextContactNo(const QString& lastNr)
{
    bool ok = false;
    const int n = lastNr.trimmed().toInt(&ok);
    // A non-number or a negative number gives 1. For example "0042" gives "0043", and "9999" gives
    // "10000", because rightJustified pads but never cuts.
    return QString::number(ok && n >= 0 ? n + 1 : 1).rightJustified(4, QLatin1Char('0'));
}

QString TogglePopupLetter(const QString& popup, QChar letter, bool on)
{
    QString letters = popup;
    // Blanks are dropped first, so "L B" with A ticked on gives "LBA".
    letters.remove(QLatin1Char(' '));
    if (on) {
        if (!letters.contains(letter)) letters += letter;
    } else {
        letters.remove(letter);
    }
    return letters;
}

std::span<const TCodePair> ContactTypePairs()
{
    return kTypes;
}

QString ContactTypeListText(const QString& code)
{
    return DecodePair(code.trimmed(), kListTypes);
}

std::span<const TCodePair> ContactStatusPairs()
{
    return kStatuses;
}

std::span<const TCodePair> AppointmentKindPairs()
{
    return kKinds;
}

QString YesNoText(const QString& code)
{
    const QString c = code.trimmed();
    // The code is compared case-sensitively after trimming, so "j" gives an empty text.
    return c == QLatin1String("J") ? QStringLiteral("Ja") : c == QLatin1String("N") ? QStringLiteral("Nei") : QString();
}

QStringList InspectionClassItems(const QString& tkfreq)
{
    QStringList items;
    for (int i = 0; i < 5; ++i)
        items << QString::fromUtf8(kClasses[i]) + QStringLiteral(" (") + tkfreq.mid(i * 3, 3).trimmed()
                     + QStringLiteral(" mnd)");
    return items;
}
