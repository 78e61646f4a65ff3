/*
 * Gives the contact log list its fields on the inherited tNMk10 table. Two calculated texts are
 * filled row by row: the contact type's list text from TYPE, and the status text found by matching
 * the trimmed STATUS code against ContactStatusPairs.
 */
#include "zvdmBrwKontakter.h"

#include "AdrContactRules.h"
#include "MhvListFields.h"

#include "core/FieldText.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;

namespace {

constexpr TListField kFields[] = {
    {"DATO", "Dato", 11},   {"TypeTekst", "Type", 0, 10}, {"StatusTekst", "Status", 0, 16},
    {"SAKSBEH", "Saksbeh"}, {"REKV", ""},                 {"NR", ""},
    {"KLOKKEN", ""},        {"TYPE", ""},                 {"KONTAKT", ""},
    {"STATUS", ""},         {"POPUP", ""},                {"MERKNAD", ""},
};

} // namespace

TdmBrwKontakter::TdmBrwKontakter(QObject* owner) : TdmEdtKontakter(owner)
{
    setObjectName(QStringLiteral("dmBrwKontakter"));
    DeclareListFields(*tNMk10, kFields);
    // Runs at each row's field calculation, so both texts follow the stored codes. STATUS is
    // trimmed before it is decoded so that padding does not stop a match.
    tNMk10->setHandler(DataSetEvent::OnCalcFields, [](DataSet& k) {
        k.field(QStringLiteral("TypeTekst")).setValue(ContactTypeListText(Text(k, "TYPE")));
        k.field(QStringLiteral("StatusTekst")).setValue(DecodePair(Text(k, "STATUS").trimmed(), ContactStatusPairs()));
    });
}
