#include "zvdmEdtBransjer.h"

#include "core/FieldText.h"

#include "sys/Dialogs.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;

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
}

std::pair<QString, QString> TdmEdtBransjer::TakenKeyMessage(const zv::db::TableDataSet&, const QString&)
{
    return {QStringLiteral("Koden som du vil bruke finnes allerede."), QStringLiteral("Kode...")};
}

void TdmEdtBransjer::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
    if (tNmk50->active()) tNmk50->setScope(QStringLiteral("B"), QStringLiteral("B"));
}

QString TdmEdtBransjer::InspectionIntervals()
{
    tSeek_->refresh();
    if (!tSeek_->findKey(QStringLiteral("*TKFREQ"), true)) return QString();
    return Text(*tSeek_, "TEKST");
}
