// The rules of the user register, without windows or tables: how a user
// record's DIVERSE holds the password and one rights digit per area, how the
// rights grid shows and changes them, and the "inactive" mark of a name.
//
// DIVERSE: positions 1-6 the password (upper case, blank-padded), 7-18 one
// rights digit per rights area in TKind order, 19-30 kept as they are. The
// login turns a digit into rights (uSecClass); the grid shows for each of
// its ten rows the level those rights make, so what the administrator sees
// is what the user gets, and a save writes an explicit digit for every area
// (an older record's blank means every right and is written as "9").
#pragma once

#include "core/uSecClass.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zv::users {

// The grid's rows: ten of the twelve areas.
constexpr int kGridRows = 10;
// The level columns 1 to 7: "Ingen", "Lese", "Endre", "Opprette", "Slette",
// "Endre status", "System".
constexpr int kLevelColumns = 7;
// The length of DIVERSE.
constexpr int kDiverseLength = 30;

// The area of grid row `row` (0-based).
TKind GridArea(int row);
// The caption of a row (" Adressater"); the laboratory and MHV rows read
// "LAB <inaktiv>" and "MHV <inaktiv>" while their part is switched off.
QString GridCaption(int row, bool labActive, bool mhvActive);
// The name of a level column (1 to 7).
QString LevelName(int column);

// The digit a level column stands for; "1" for a column outside 1 to 7.
QChar LevelDigit(int column);
// The level column of a stored digit of `area`: the level of the rights the
// login gives for it ("4" reads, a blank gives every right). 0 for "0" (no
// level is marked: an area of a part that is switched off).
int LevelColumn(QChar digit, TKind area);

// The grid's working value, ten digits, from a record's DIVERSE; each digit
// is the level's own digit (LevelDigit), so "4" becomes "3". The laboratory
// and MHV rows are "0" while their part is switched off.
QString DecodeRights(const QString& diverse, bool labActive, bool mhvActive);
// The twelve digits a save writes from the grid's ten: the two areas the grid
// does not show keep what the record gives them ("9" for a blank), the
// laboratory and MHV areas are "0" while their part is switched off.
QString EncodeRights(const QString& grid, const QString& diverse, bool labActive, bool mhvActive);
// The ten grid digits of a new user: "Ingen" everywhere.
QString NoRights();

// DIVERSE as a save writes it: the stored password unless a new one is
// given (upper case, at most 6 characters, blank-padded), the twelve digits,
// and positions 19-30 as they were. Always 30 characters.
QString ComposeDiverse(const QString& diverse, const std::optional<QString>& newPassword, const QString& rights12);

// True while the name carries no "#" (the inactive mark).
bool IsActiveName(const QString& name);
// The name with the mark " #" added, or its first "#" taken away, trimmed.
QString ToggleActiveName(const QString& name);


// A record's field list for the change log without the field that holds the
// password ("NAME: text\r" lines).
QString WithoutSecretFields(const QString& delta);

} // namespace zv::users
