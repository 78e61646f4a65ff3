#include "zvdmEdtBransjer.h"

#include "core/FieldText.h"

#include "sys/Dialogs.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;

namespace {

const QString kTrades = QStringLiteral("B");

} // namespace

TdmEdtBransjer::TdmEdtBransjer(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtBransjer"));
    tNmk50 = AddTable(QStringLiteral("tNmk50"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tSeek_ = AddTable(QStringLiteral("tNmk50Seek"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tNmk50->setHandler(DataSetEvent::BeforePost, [this](DataSet& trade) {
        trade.field(QStringLiteral("T")).setValue(QStringLiteral("B"));
        ApplyKeyRules(*tNmk50);
        if (trade.state() == zv::db::DataSetState::Insert) AssignTabId(trade);
    });
    // The trades' records only: on the database server scoped in the open's
    // round trip.
    tNmk50->setScopeOnOpen(kTrades, kTrades);
}

std::pair<QString, QString> TdmEdtBransjer::TakenKeyMessage(const zv::db::TableDataSet&, const QString&)
{
    return {QStringLiteral("Koden som du vil bruke finnes allerede."), QStringLiteral("Kode...")};
}

void TdmEdtBransjer::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
    if (tNmk50->active() && !tNmk50->hasScope(kTrades, kTrades)) tNmk50->setScope(kTrades, kTrades);
}

QString TdmEdtBransjer::InspectionIntervals()
{
    // Others' changes are read with the seek (the record it stood on is not
    // read again first).
    tSeek_->refreshBeforeSeek();
    if (!tSeek_->findKey(QStringLiteral("*TKFREQ"), true)) return QString();
    return Text(*tSeek_, "TEKST");
}
