#include "zvdmBrwAvtaler.h"

#include "AdrContactRules.h"
#include "MhvListFields.h"

#include "core/FieldText.h"
#include "core/zvDmLookup.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;

namespace {

constexpr TListField kFields[] = {
    {"AUTOAVTALE", "AU", 3}, {"DATO", "DATO", 11},    {"FRAKL", "FRAKL"},   {"TILKL", "TILKL"},
    {"TIDSPKT", "TIDSPKT"},  {"SaksbehNavn", "SAKSBEHANDLER", 0, 25},     {"BEKREFTET", "BEKREFTET"},
    {"GjelderTekst", "GJELDER", 0, 14},
    {"AVTID", ""},           {"GJELDER", ""},         {"TOMDATO", ""},      {"SAKSBEH", ""},
    {"VIRID", ""},           {"KONTAKT", ""},         {"ENDRET", ""},       {"ENDRETAV", ""},
    {"MERKNAD", ""},         {"AKID", ""},
};

} // namespace

TdmBrwAvtaler::TdmBrwAvtaler(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmBrwAvtaler"));
    tNmkAvt = AddTable(QStringLiteral("tNmkAvt"), QStringLiteral("NMKAVT.DBF"), QStringLiteral("NMKAVT4"));
    DeclareListFields(*tNmkAvt, kFields);
    tNmkAvt->setHandler(DataSetEvent::OnCalcFields, [](DataSet& a) {
        QString officer;
        if (dmLookup && !Text(a, "SAKSBEH").trimmed().isEmpty()) dmLookup->GetSaksbehNavn(Text(a, "SAKSBEH"), officer);
        a.field(QStringLiteral("SaksbehNavn")).setValue(officer);
        a.field(QStringLiteral("GjelderTekst")).setValue(DecodePair(Text(a, "GJELDER").trimmed(), AppointmentKindPairs()));
    });
}
