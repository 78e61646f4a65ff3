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

const QString kUsers = QStringLiteral("I");

QString ContactKey(const QString& office, const QString& kode)
{
    return PadRight(office.trimmed(), 6) + PadRight(kode.trimmed().left(3), 3);
}

} // namespace

TdmBrwSaksbeh::TdmBrwSaksbeh(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmBrwSaksbeh"));
    // The contacts open before the users: the user the open lands on shows
    // its contact at once.
    tNMK54 = AddTable(QStringLiteral("tNMK54"), QStringLiteral("NMK54.DBF"), QStringLiteral("NMK54"));
    tNmk50 = AddTable(QStringLiteral("tNmk50"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    DeclareListFields(*tNmk50, kFields);
    tNmk50->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& user) { CalcFields(user); });
    ahead_.Install(*tNmk50, [this](const DataSet& user, TRowSeeksAhead::TKeys& keys) {
        if (!Text(user, "KODE").trimmed().isEmpty())
            keys.emplace_back(tNMK54, ContactKey(OwnOffice, Text(user, "KODE")));
    });
    // The users' kind is scoped with the open (on the database server in the
    // open's round trip).
    tNmk50->setScopeOnOpen(kUsers, kUsers);
}

void TdmBrwSaksbeh::DataModuleCreate()
{
    // The office first: the user the open lands on shows its contact.
    if (dmLookup) dmLookup->GetKontor(OwnOffice);
    TdmStandard::DataModuleCreate();
    if (!tNmk50->hasScope(kUsers, kUsers)) tNmk50->setScope(kUsers, kUsers);
}

void TdmBrwSaksbeh::CalcFields(DataSet& user)
{
    if (ahead_.Collecting()) return;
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
