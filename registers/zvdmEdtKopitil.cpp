#include "zvdmEdtKopitil.h"

#include "db/TableDataSet.h"

TdmEdtKopitil::TdmEdtKopitil(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmEdtKopitil"));
    tNmk55 = AddTable(QStringLiteral("tNmk55"), QStringLiteral("NMK55.DBF"), QStringLiteral("NMK55"));
    // A copy goes with neither kind of letter until the user ticks one.
    tNmk55->setHandler(zv::db::DataSetEvent::OnNewRecord, [](zv::db::DataSet& k) {
        k.field(QStringLiteral("LABDEL")).setValue(QStringLiteral("N"));
        k.field(QStringLiteral("INSPDEL")).setValue(QStringLiteral("N"));
    });
}
