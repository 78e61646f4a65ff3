#include "zvdmBrwMhvTsn.h"

#include "MhvListFields.h"
#include "MhvListTexts.h"

#include "core/zvDmLookup.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::Field;

namespace {

// The list's columns, then the fields of NMKMHT it reads without showing them.
constexpr TListField kFields[] = {
    {"REKV", "Rekv", 0, 6},     {"NAVN", "Navn", 0, 30},   {"GJELDER", "Gjelder", 15}, {"TSNDATO", "Dato"},
    {"OMRADE", "Område", 30},   {"SAKSBEH", "Saksbeh"},    {"PROSJEKT", "Prosjekt"},   {"TSNID", ""},
    {"VIRID", ""},              {"UEHID", ""},             {"REPRESENT", ""},          {"MERKNAD", ""},
};

QString Text(const DataSet& ds, const char* field)
{
    return ds.field(QString::fromLatin1(field)).asString();
}

} // namespace

TdmBrwMhvTsn::TdmBrwMhvTsn(QObject* owner) : TdmEdtMhv(owner)
{
    setObjectName(QStringLiteral("dmBrwMhvTsn"));
    DeclareFields();
    tNMkMht->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& mht) { MhtCalcFields(mht); });
}

void TdmBrwMhvTsn::DeclareFields()
{
    DeclareListFields(*tNMkMht, kFields);
    tNMkMht->field(QStringLiteral("GJELDER")).setOnGetText([](const Field& f) { return MhvKindListText(f.asString()); });
    tNMkMht->field(QStringLiteral("VIRID")).setOnGetText([](const Field& f) {
        QString name;
        AdrName(f.asString(), true, name);
        return name;
    });
}

void TdmBrwMhvTsn::DataModuleCreate()
{
    TdmEdtMhv::DataModuleCreate();
    if (tNMkMht->active())
        tNMkMht->last();
}

void TdmBrwMhvTsn::MhtCalcFields(DataSet& mht)
{
    QString rekv, navn;
    if (dmLookup && dmLookup->FindAdr(Text(mht, "VIRID"), true)) {
        const zv::db::TableDataSet& adr = dmLookup->AdrTable(true);
        rekv = Text(adr, "REKV");
        navn = Text(adr, "NAVN");
    }
    mht.field(QStringLiteral("REKV")).setValue(rekv);
    mht.field(QStringLiteral("NAVN")).setValue(navn);
}
