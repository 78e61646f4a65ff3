#include "zvdmEdtNMk24Tab.h"

#include "db/Errors.h"
#include "db/TableDataSet.h"
#include "db/TableText.h"
#include "sys/Dialogs.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::DataSetState;

TdmEdtNMk24Tab::TdmEdtNMk24Tab(QObject* owner, const QString& kind) : TdmSemaphor(owner), kind_(kind)
{
    tNmk24Tab = AddTable(QStringLiteral("tNmk24Tab"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tNmk24Tab->setHandler(DataSetEvent::BeforePost, [this](DataSet& ds) { tNmk24TabBeforePost(ds); });
}

// The window shows the records of its own kind only: a material window
// never walks into the users or the office's settings of the same table.
void TdmEdtNMk24Tab::DataModuleCreate()
{
    TdmSemaphor::DataModuleCreate();
    tNmk24Tab->setFilterExpression(QStringLiteral("T=") + zv::db::quoteLiteral(kind_));
}

// The code is tested (the code table's key rules) before the new record
// takes a record id.
void TdmEdtNMk24Tab::tNmk24TabBeforePost(DataSet& code)
{
    const bool inserting = code.state() == DataSetState::Insert;
    if (inserting)
        code.field(QStringLiteral("T")).setValue(kind_);
    ApplyKeyRules(*tNmk24Tab);
    if (inserting)
        AssignTabId(code);
}

TdmEdtNMk24TabAnalyse::TdmEdtNMk24TabAnalyse(QObject* owner) : TdmEdtNMk24Tab(owner, QStringLiteral("E"))
{
    setObjectName(QStringLiteral("dmEdtNmk24Analyse"));
}

TdmEdtNMk24TabMateriale::TdmEdtNMk24TabMateriale(QObject* owner) : TdmEdtNMk24Tab(owner, QStringLiteral("D"))
{
    setObjectName(QStringLiteral("dmEdtNmk24Materiale"));
}
