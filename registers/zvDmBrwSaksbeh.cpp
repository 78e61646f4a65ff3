#include "zvDmBrwSaksbeh.h"

#include "MhvListFields.h"
#include "UserRights.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;

namespace {

constexpr TListField kFields[] = {
    {"KODE", "Initialer", 8}, {"TEKST", "Navn", 30},         {"PLSU", "Stilling", 20},
    {"TELEFON", "Telefon", 0, 12}, {"E_POST", "E-post", 0, 40}, {"T", ""},
    {"TABID", ""},
};

QString ContactKey(const QString& office, const QString& kode)
{
    return PadRight(office.trimmed(), 6) + PadRight(kode.trimmed().left(3), 3);
}

} // namespace

TdmBrwSaksbeh::TdmBrwSaksbeh(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmBrwSaksbeh"));
    tNmk50 = AddTable(QStringLiteral("tNmk50"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tNMK54 = AddTable(QStringLiteral("tNMK54"), QStringLiteral("NMK54.DBF"), QStringLiteral("NMK54"));
    DeclareListFields(*tNmk50, kFields);
    tNmk50->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& user) { CalcFields(user); });
}

void TdmBrwSaksbeh::DataModuleCreate()
{
    TdmStandard::DataModuleCreate();
    if (dmLookup) dmLookup->GetKontor(OwnOffice);
    tNmk50->setScope(QStringLiteral("I"), QStringLiteral("I"));
}

void TdmBrwSaksbeh::CalcFields(DataSet& user)
{
    QString telefon, epost;
    if (tNMK54->active() && !Text(user, "KODE").trimmed().isEmpty()
        && tNMK54->findKey(ContactKey(OwnOffice, Text(user, "KODE")), true)) {
        telefon = Text(*tNMK54, "TELEFON").trimmed();
        epost = Text(*tNMK54, "EPOST").trimmed();
    }
    user.field(QStringLiteral("TELEFON")).setValue(telefon);
    user.field(QStringLiteral("E_POST")).setValue(epost);
}

void TdmBrwSaksbeh::TableBeforeDelete(zv::db::TableDataSet& table)
{
    if (&table != tNmk50) return;
    TdmStandard::TableBeforeDelete(table);
    if (tNMK54->active() && !Text(table, "KODE").trimmed().isEmpty()
        && tNMK54->findKey(ContactKey(OwnOffice, Text(table, "KODE")), true))
        tNMK54->deleteRecord();
}
