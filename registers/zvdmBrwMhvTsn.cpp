#include "zvdmBrwMhvTsn.h"

#include "MhvListFields.h"
#include "MhvListTexts.h"

#include "core/zvDmLookup.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::Field;
using zv::db::FieldType;

namespace {

// The fields of NMKMHT the list reads.
constexpr TListField kFields[] = {
    {"TSNID", "", 0},        {"VIRID", "", 0},       {"TSNDATO", "Dato", 0}, {"GJELDER", "Gjelder", 15},
    {"OMRADE", "Område", 30}, {"UEHID", "", 0},      {"SAKSBEH", "Saksbeh", 0}, {"REPRESENT", "", 0},
    {"MERKNAD", "", 0},      {"PROSJEKT", "Prosjekt", 0},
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

QStringList TdmBrwMhvTsn::ListColumns()
{
    return {QStringLiteral("REKV"),    QStringLiteral("NAVN"),    QStringLiteral("GJELDER"), QStringLiteral("TSNDATO"),
            QStringLiteral("OMRADE"),  QStringLiteral("SAKSBEH"), QStringLiteral("PROSJEKT")};
}

void TdmBrwMhvTsn::DeclareFields()
{
    DeclareListFields(*tNMkMht, kFields);
    tNMkMht->addCalculatedField(QStringLiteral("REKV"), FieldType::String, 6).setDisplayLabel(QStringLiteral("Rekv"));
    tNMkMht->addCalculatedField(QStringLiteral("NAVN"), FieldType::String, 30).setDisplayLabel(QStringLiteral("Navn"));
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
