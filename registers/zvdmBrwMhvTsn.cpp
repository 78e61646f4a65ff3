#include "zvdmBrwMhvTsn.h"

#include "MhvListFields.h"
#include "MhvListTexts.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::Field;

namespace {

// The list's columns, then the fields of NMKMHT it reads without showing them.
constexpr TListField kFields[] = {
    {"REKV", "Rekv", 8, 0, 6, "VIRID", "REKV"},
    {"NAVN", "Navn", 0, 0, 30, "VIRID", "NAVN"},
    {"GJELDER", "Gjelder", 15},
    {"TSNDATO", "Dato", 11},
    {"OMRADE", "Område", 30},
    {"SAKSBEH", "Saksbeh"},
    {"PROSJEKT", "Prosjekt"},
    {"TSNID", ""},
    {"VIRID", ""},
    {"UEHID", ""},
    {"REPRESENT", ""},
    {"MERKNAD", ""},
};

// The addressee's fields under the columns REKV and NAVN.
constexpr const char* kAdrColumns[] = {"REKV", "NAVN"};

} // namespace

TdmBrwMhvTsn::TdmBrwMhvTsn(QObject* owner) : TdmEdtMhv(owner)
{
    setObjectName(QStringLiteral("dmBrwMhvTsn"));
    // The list offers no sub-units (its record window has a module of its
    // own): their table stays closed, and a move in the list scopes nothing.
    tNMkueh->setTag(kTagNotOpened);
    DeclareFields();
}

void TdmBrwMhvTsn::DeclareFields()
{
    DeclareListFields(*tNMkMht, kFields);
    // The addressee's code and name are read row by row from the lookup
    // module's addressees, by VIRID; as lookup fields on VIRID the columns
    // sort the list by addressee and search it by the addressee's name.
    // Both columns of a row are read with one seek while the list draws.
    for (const int column : {0, 1})
        tNMkMht->field(QString::fromLatin1(kAdrColumns[column])).setOnGetText([this, column](const Field& f) {
            return AdrColumns(f.dataSet().field(QStringLiteral("VIRID")).asString()).value(column);
        });
    // The rows the list is about to draw have their addressees sought in one
    // go; the seeks of the columns above are then answered from it.
    ahead_.Install(*tNMkMht, [](const DataSet& row, TRowSeeksAhead::TKeys& keys) {
        if (dmLookup) keys.emplace_back(&dmLookup->AdrTable(true), RightPos(row.field(QStringLiteral("VIRID")).asString(), 7));
    });
    tNMkMht->field(QStringLiteral("GJELDER")).setOnGetText([](const Field& f) { return MhvKindListText(f.asString()); });
    tNMkMht->field(QStringLiteral("VIRID")).setOnGetText([](const Field& f) {
        QString name;
        AdrName(f.asString(), true, name);
        return name;
    });
}

QStringList TdmBrwMhvTsn::AdrColumns(const QString& virid)
{
    return adrColumns_.Of(virid, [&virid] {
        QStringList texts;
        if (!dmLookup || !dmLookup->FindAdr(virid, true)) return QStringList{QString(), QString()};
        for (const char* field : kAdrColumns) texts << Text(dmLookup->AdrTable(true), field).trimmed();
        return texts;
    });
}

// The list starts on the newest inspection; the move scopes the sub-units.
void TdmBrwMhvTsn::GoToStart()
{
    if (tNMkMht->active()) tNMkMht->last();
}
