#include "zvdmEdtSak.h"

#include "core/TableRules.h"
#include "core/uGlobals.h"
#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"
#include "sys/Clock.h"

#include <QRegularExpression>

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::DataSetState;

TdmEdtSak::TdmEdtSak(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtSak"));
    tNmkSak = AddTable(QStringLiteral("tNmkSak"), QStringLiteral("NMKSAK.DBF"), QStringLiteral("NMKSAK"));
    tNmkSak->setHandler(DataSetEvent::AfterInsert, [this](DataSet& sak) { tNmkSakAfterInsert(sak); });
    tNmkSak->setHandler(DataSetEvent::BeforePost, [this](DataSet& sak) { tNmkSakBeforePost(sak); });
}

QStringList TdmEdtSak::CardsOfCase()
{
    return ReferencesTo(QStringLiteral("NMKSAK"));
}

void TdmEdtSak::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
    Relations << CardsOfCase();
}

void TdmEdtSak::tNmkSakAfterInsert(DataSet& sak)
{
    sak.field(QStringLiteral("REGDATO")).setValue(zv::sys::Clock::current().today());
    QString user;
    CurrentUserCode(user);
    sak.field(QStringLiteral("SAKSBEH")).setValue(user);
}

// The case is numbered before it is written, so no case is ever on file
// without its number.
void TdmEdtSak::tNmkSakBeforePost(DataSet& sak)
{
    if (sak.state() != DataSetState::Insert) {
        // A number changed by hand is stored as the numbering stores it
        // (five digits with leading zeros), so the cards still find it.
        const QString typed = sak.field(QStringLiteral("SAKNR")).asString().trimmed();
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
        if (digits.match(typed).hasMatch())
            sak.field(QStringLiteral("SAKNR")).setValue(PadZero(typed, 5));
        return;
    }
    if (!LockSemaphore(true))
        throw zv::db::Abort();
    const QString year = QString::number(zv::sys::Clock::current().today().year());
    QString number;
    try {
        NextKeyInScope(*tNmkSak, QStringLiteral("SAKNR"), number, false, QStringLiteral("NMKSAK"), year);
    } catch (...) {
        LockSemaphore(false);
        throw;
    }
    LockSemaphore(false);
    sak.field(QStringLiteral("SAKAAR")).setValue(year);
    sak.field(QStringLiteral("SAKNR")).setValue(PadZero(number, 5));
}
