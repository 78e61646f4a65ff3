// The rules of the small registers that hang on an addressee: the contact
// log's numbering and reminder letters, the code texts the lists show, the
// trades' inspection classes.
#pragma once

#include "core/uGlobals.h"

#include <QString>

#include <span>

// The number after `lastNr` (the addressee's highest entry so far), four
// digits with leading zeros: "0001" when there is none or it is no number.
QString NextContactNo(const QString& lastNr);

// The reminder letters ("L" laboratory, "B" business, "A" archive) with
// `letter` ticked on or off: ticking adds it after the letters there (blanks
// dropped) unless it is there; unticking removes every occurrence.
QString TogglePopupLetter(const QString& popup, QChar letter, bool on);

// T "Telefon", M "Møte", N "Notat", A "Annet" (the record window offers
// these); the list also reads E "Epost".
std::span<const TCodePair> ContactTypePairs();
QString ContactTypeListText(const QString& code);
// U "Under arbeid", F "Ferdigbehandlet".
std::span<const TCodePair> ContactStatusPairs();
// M "Møte", K "Kurs", F "Ferie", I "Inspeksjon", R "Revisjon",
// T "Tilleggtilsyn", P "Prøveuttak", V "Veiledning", A "Annet".
std::span<const TCodePair> AppointmentKindPairs();
// "J" "Ja", "N" "Nei", anything else empty.
QString YesNoText(const QString& code);

// The inspection class items of a trade: "1 - Lovbestemt (12 mnd)" ..., the
// intervals read from the setting TKFREQ (three characters per class).
QStringList InspectionClassItems(const QString& tkfreq);
