#include "zvdmOnline.h"

#include "LabListFields.h"

#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/SqlDataSet.h"
#include "db/TableDataSet.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::FieldType;

namespace {

constexpr TLabListField kColumns[] = {
    {"REKV", "Kode", FieldType::String, 0, 8},
    {"Navn", "Navn", FieldType::String, 40},
    {"TYPE", "Type"},
    {"ADRESSE", "Adresse"},
    {"DATO", "Sist sendt", FieldType::Date, 0, 11},
};

} // namespace

TdmEdtOnline::TdmEdtOnline(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmEdtOnline"));
    tNMk57 = AddTable(QStringLiteral("tNMk57"), QStringLiteral("NMK57.DBF"), QStringLiteral("NMK57"));
    // A new client gets its data by e-mail, without copies or the exchange file.
    tNMk57->setHandler(DataSetEvent::OnNewRecord, [](DataSet& client) {
        SetFieldValue(client, "TYPE", QString::fromLatin1(kOnlineByMail));
        SetFieldValue(client, "KOPIER", QStringLiteral("N"));
        SetFieldValue(client, "EKSTERN", QStringLiteral("N"));
    });
}

TdmBrwOnline::TdmBrwOnline(QObject* owner) : TdmEdtOnline(owner)
{
    setObjectName(QStringLiteral("dmBrwOnline"));
    DeclareLabListFields(*tNMk57, kColumns);
    DeclareHiddenDictionaryFields(*tNMk57, QStringLiteral("NMK57.DBF"));
    tNMk57->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& client) { tNMk57CalcFields(client); });
    // With the server, the names' seeks are answered from one round trip.
    ahead_.Install(*tNMk57, [](const DataSet& row, TRowSeeksAhead::TKeys& keys) {
        if (dmLookup) keys.emplace_back(&dmLookup->AdrTable(false), PadRight(FieldText(row, "REKV"), 6));
    });
}

void TdmBrwOnline::tNMk57CalcFields(DataSet& client)
{
    if (ahead_.Collecting()) return;
    QString name;
    const QString rekv = FieldText(client, "REKV");
    if (dmLookup && !rekv.trimmed().isEmpty() && dmLookup->FindAdr(rekv, false))
        name = FieldText(*dmLookup->tNMkadr, "NAVN").trimmed();
    client.field(QStringLiteral("Navn")).setValue(name);
}

// Every address line of the remarks counts, so a client whose remarks begin
// with a blank line is checked on the addresses below it and never on its
// postal address.
TOnlineAddressCheck TdmBrwOnline::CheckMailAddresses()
{
    QString connection;
    GetConnectionString(connection);
    zv::db::SqlDataSet query;
    query.setConnection(zv::db::SqlDataSet::connect(connection));
    query.setSql(QStringLiteral("select nmk57.rekv, nmkadr.navn, nmk57.merknad from nmk57"
                                " left join nmkadr on nmkadr.rekv = nmk57.rekv"
                                " where nmk57.type = ? order by nmkadr.navn"));
    query.setParameter(0, QString::fromLatin1(kOnlineByMail));
    query.open();
    TOnlineAddressCheck check;
    for (query.first(); !query.eof(); query.next())
        CheckOnlineAddresses(FieldText(query, "navn"), FieldText(query, "merknad"), check);
    return check;
}
