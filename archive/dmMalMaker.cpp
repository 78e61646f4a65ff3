/*
 * Holds the template records of code table NMK50 for the template windows. The constructor opens
 * the table with OEM translation and gives each inserted record its record id just before it is
 * stored. ShowTemplates narrows the table to kind "N" and one code letter, and ShowAll lifts both
 * again.
 */
#include "dmMalMaker.h"

#include "db/TableDataSet.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::DataSetState;

TdmMalMaker::TdmMalMaker(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmMalMaker"));
    tNMK50 = AddTable(QStringLiteral("tNMK50"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tNMK50->setOemTranslate(true);
    // Only inserted records get an id; an edited record keeps the one it has.
    tNMK50->setHandler(DataSetEvent::BeforePost, [this](DataSet& record) {
        if (record.state() == DataSetState::Insert)
            AssignTabId(record);
    });
}

void TdmMalMaker::ShowTemplates(const QString& letter)
{
    // A first letter already shown leaves the filter and the position alone; an empty letter also
    // matches the empty shown_ of a new module or of one after ShowAll.
    if (letter.left(1) == shown_)
        return;
    shown_ = letter.left(1);
    tNMK50->setScope(QStringLiteral("N"), QStringLiteral("N"));
    // The letter is one of the program's own: never typed text.
    tNMK50->setFilterExpression(QStringLiteral("LEFT(KODE,1)=\"%1\"").arg(letter.left(1)));
    tNMK50->first();
}

void TdmMalMaker::ShowAll()
{
    shown_.clear();
    tNMK50->setFilterExpression(QString());
    tNMK50->clearScope();
}
