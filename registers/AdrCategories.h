// The category flags of an addressee (KATEGORIER) and the type of business
// that follows from them (INSPSTED).
//
// KATEGORIER holds one flag per position: 1 environmental health, 2 infection
// control, 3 nutrition, 4 laboratory customer. The record window writes "1"
// for a ticked and "0" for an unticked category; the bulk category update of
// the older program wrote "J" and "N". Every reader here takes "1" and "J" as
// yes, so both kinds of data read alike; the filter expressions below say the
// same in the engine's terms.
#pragma once

#include <QString>

#include <array>

enum TAdrCategory {
    acMiljoHelse = 0,     // "Miljørettet Helsevern"
    acSmittevern = 1,     // "Smittevern"
    acErnaering = 2,      // "Ernæring"
    acLabKunde = 3,       // "Laboratoriekunde"
};
inline constexpr int kAdrCategoryCount = 4;

using TAdrCategories = std::array<bool, kAdrCategoryCount>;

// True when the flag at 1-based `position` of KATEGORIER says yes ("1" or "J").
bool CategoryFlagOn(const QString& kategorier, int position);
// The four categories as the flags say them.
TAdrCategories ReadCategories(const QString& kategorier);
// Four characters, "1" for a ticked category and "0" for the others.
QString CategoriesText(const TAdrCategories& categories);
// True when one of the three inspection categories (positions 1-3) is set.
bool HasInspectionCategory(const TAdrCategories& categories);
bool HasInspectionCategory(const QString& kategorier);

// The type of business the record window writes for the ticked categories:
// "H" (inspection site, "Tilsyn") when an inspection category is ticked, else
// "A" (other addressee, "Annen Adressat").
QString InspStedFor(const TAdrCategories& categories);
// The caption of that type: "Tilsyn" or "Annen Adressat".
QString InspStedCaption(const TAdrCategories& categories);

// KATEGORIER of a new addressee: environmental health ticked for a user who
// may create inspection data, nothing for others.
QString NewAddresseeCategories(bool mayCreateInspections);

// An engine expression that is true when the flag at `position` says yes.
QString CategoryFlagExpression(int position);
