/*
 * Fills the computed columns of a series' sample list for each row read: the number from PRVNR and
 * PARNR, the material's text, and the sampling place's text. The place is sought among the places
 * of the addressee that HostRekv returns.
 */
#include "zvdmBrwProver.h"

#include "LabListFields.h"
#include "SeriesCodeTexts.h"
#include "SeriesSampleRules.h"

#include "core/uGlobals.h"

#include "db/TableDataSet.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::FieldType;

namespace {

// The list's columns in grid order; every other field of the table is
// read hidden.
constexpr TLabListField kColumns[] = {
    {"Nr", "Nr", FieldType::String, 8},
    {"TATTDATO", "Tatt ut", FieldType::Date, 0, 11},
    {"TATTKL", "Klokken"},
    {"Uttakssted", "Uttakssted", FieldType::String, 25},
    {"Material", "Prøvemateriale", FieldType::String, 30},
    {"REFERANSE", "Referanse"},
    {"IDENT", "Merket"},
};

} // namespace

TdmBrwProver::TdmBrwProver(QObject* owner) : TdmEdtProver(owner)
{
    setObjectName(QStringLiteral("dmBrwProver"));
    DeclareFields();
}

void TdmBrwProver::DeclareFields()
{
    DeclareLabListFields(*tNmkAar, kColumns);
    // Every other NMK21 field is declared hidden after the visible columns, so the grid shows only
    // kColumns.
    DeclareHiddenDictionaryFields(*tNmkAar, QStringLiteral("NMK21.DBF"));
    tNmkAar->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& sample) { tNmkAarCalcFields(sample); });
}

void TdmBrwProver::tNmkAarCalcFields(DataSet& sample)
{
    sample.field(QStringLiteral("Nr")).setValue(SampleNumberText(FieldText(sample, "PRVNR"), FieldText(sample, "PARNR")));
    sample.field(QStringLiteral("Material")).setValue(MaterialTextOfCode(FieldText(sample, "MATERIALE")));
    sample.field(QStringLiteral("Uttakssted")).setValue(PlaceText(FieldText(sample, "STED")));
}

QString TdmBrwProver::PlaceText(const QString& sted)
{
    // With no HostRekv set, or no such place under that addressee, the column stays empty.
    // Otherwise TEKST is read from tNMk60 where FindPlace left it.
    if (!HostRekv || !FindPlace(HostRekv(), sted))
        return {};
    return FieldText(*tNMk60, "TEKST").trimmed();
}
