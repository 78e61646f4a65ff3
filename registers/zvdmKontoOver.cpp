#include "zvdmKontoOver.h"

#include "KontoOverRules.h"

#include "core/FieldText.h"
#include "core/uGlobals.h"

#include "db/Errors.h"
#include "db/Field.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"

using zv::db::DataSetEvent;

TdmKontoOver::TdmKontoOver(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmKontoOver"));
    tKonOver = AddTable(QStringLiteral("tKonOver"), QStringLiteral("NMKKONOVER.DBF"), QStringLiteral("DATO"));
    tKonto = AddTable(QStringLiteral("tKonto"), QStringLiteral("NMKKONTO.DBF"), QStringLiteral("KONTO"));
    tAdresser = AddTable(QStringLiteral("tAdresser"), QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR2"));
}

TdmKontoOver::~TdmKontoOver() = default;

void TdmKontoOver::DataModuleCreate()
{
    TdmStandard::DataModuleCreate();
    tKonOver->setHandler(DataSetEvent::BeforeInsert, [this](zv::db::DataSet&) { BeforeInsert(); });
    tKonOver->setHandler(DataSetEvent::OnNewRecord, [this](zv::db::DataSet&) { NewRecord(); });
    tKonOver->setHandler(DataSetEvent::BeforePost, [this](zv::db::DataSet&) { BeforePost(); });
    tKonOver->setHandler(DataSetEvent::AfterPost, [this](zv::db::DataSet&) { emit EntriesChanged(); });
    tKonOver->setHandler(DataSetEvent::AfterDelete, [this](zv::db::DataSet&) { emit EntriesChanged(); });
}

QStringList TdmKontoOver::Accounts()
{
    QStringList accounts;
    tKonto->refresh();
    for (tKonto->first(); !tKonto->eof(); tKonto->next()) {
        const QString konto = Text(*tKonto, "KONTO").trimmed();
        if (!konto.isEmpty() && !accounts.contains(konto)) accounts << konto;
    }
    return accounts;
}

void TdmKontoOver::ApplyFilter(const QString& year, const QString& account)
{
    if (tKonOver->editing()) tKonOver->cancel();
    account_ = account;
    tKonOver->setIndexName(QStringLiteral("DATO"));
    tKonOver->setFilterExpression(KontoOverFilter(year, account));
}

TKontoTotals TdmKontoOver::Totals() const
{
    TKontoTotals totals;
    if (!tKonOver->active()) return totals;
    const zv::db::Field& in = tKonOver->field(QStringLiteral("INN"));
    const zv::db::Field& out = tKonOver->field(QStringLiteral("UT"));
    for (zv::db::Bookmark b : tKonOver->bookmarks())
        tKonOver->visitRow(b, [&] { totals.Add(in.asString(), out.asString()); });
    return totals;
}

void TdmKontoOver::BeforeInsert()
{
    // No account, no entry: an empty chart of accounts takes none.
    if (account_.trimmed().isEmpty()) throw zv::db::Abort();
    if (account_ == AllAccountsItem()) {
        zv::sys::Dialogs::current().information(QStringLiteral("Velg en konto før du fører en ny post."),
                                                QStringLiteral("Kontooversikt"));
        throw zv::db::Abort();
    }
}

void TdmKontoOver::NewRecord()
{
    const QDate today = zv::sys::Clock::current().today();
    tKonOver->field(QStringLiteral("DATO")).setValue(today);
    tKonOver->field(QStringLiteral("AAR")).setAsString(today.toString(QStringLiteral("yy")));
    tKonOver->field(QStringLiteral("KONTO")).setAsString(account_);
}

void TdmKontoOver::BeforePost()
{
    if (tKonOver->field(QStringLiteral("KONTO")).asString().trimmed() == AllAccountsItem())
        throw zv::db::DataError(xb::Error::Kind::Invalid, QStringLiteral("Velg en konto før du lagrer posten."));
    for (const char* name : {"INN", "UT"}) {
        zv::db::Field& f = tKonOver->field(QString::fromLatin1(name));
        const QString typed = f.asString();
        const std::optional<QString> amount = KontoAmountText(typed);
        if (!amount)
            throw zv::db::DataError(xb::Error::Kind::Invalid,
                                    QStringLiteral("'") + typed.trimmed() + QStringLiteral("' er ikke et gyldig beløp."));
        if (*amount != typed) f.setAsString(*amount);
    }
    if (tKonOver->field(QStringLiteral("KONR")).asString().trimmed().isEmpty()) {
        QString key;
        NextKey(*tKonOver, QStringLiteral("KONR"), key, true, QStringLiteral("KONR"));
        tKonOver->field(QStringLiteral("KONR")).setAsString(key);
    }
}
