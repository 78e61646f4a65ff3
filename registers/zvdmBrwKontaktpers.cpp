/*
 * Declares the contact persons list's fields on the inherited tNmk54 table from one fixed array;
 * nothing is calculated.
 */
#include "zvdmBrwKontaktpers.h"

#include "MhvListFields.h"

namespace {

constexpr TListField kFields[] = {
    {"INITIAL", "Initial"}, {"NAVN", "Navn"},   {"STILLING", "Stilling"}, {"TELEFON", "Telefon"},
    {"EPOST", "E-post"},    {"REKV", ""},       {"MOBIL", ""},            {"MERKNAD", ""},
};

} // namespace

TdmBrwKontaktpers::TdmBrwKontaktpers(QObject* owner) : TdmEdtKontaktpers(owner)
{
    setObjectName(QStringLiteral("dmBrwKontaktpers"));
    DeclareListFields(*tNmk54, kFields);
}
