// The active rule of an addressee. Two fields say whether an addressee is
// still in business: AKTIV ("J" active, "N" inactive) and a "÷" in front of
// NAVN (the mark the lists draw grey). The rules below keep them in step:
//
//   at every save          a "÷" with AKTIV "J" loses its mark (the flag wins);
//                          a name without the mark makes AKTIV "J" (the name wins)
//   the "Aktiv" box        unticking puts the mark in front of the name, ticking
//                          takes it away
//   before a save          the mark and the box must agree
//   the repair command     AKTIV follows the name on every addressee
#pragma once

#include <QString>

#include <optional>

// The first character of an inactive addressee's name.
inline constexpr char16_t kInactiveMark = u'÷';

// True when the name carries the inactive mark.
bool HasInactiveMark(const QString& navn);

struct TActiveState {
    QString Navn;
    QString Aktiv;

    friend bool operator==(const TActiveState&, const TActiveState&) = default;
};

// What a save stores: a marked name with AKTIV "J" loses the mark; an
// unmarked name with AKTIV "N" gets AKTIV "J"; anything else stays.
TActiveState ActiveRuleAtSave(const TActiveState& state);

// The name after the user ticked (`ticked`) or unticked the "Aktiv" box: the
// mark taken away or put in front (once). An empty name stays empty.
QString NameForActiveBox(const QString& navn, bool ticked);

// True when the mark and the box agree: a marked name with the box unticked,
// or an unmarked name with it ticked.
bool ActiveBoxAgrees(const QString& navn, bool ticked);

// The AKTIV the repair command writes for an addressee ("N" for a marked
// name, "J" for an unmarked one); nothing when AKTIV already says so.
std::optional<QString> RepairedAktiv(const TActiveState& state);
