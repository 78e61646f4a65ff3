/*
 * Lists the analyses of one laboratory sample, over TdmBrwTsnLabAnalyser, with its table scoped to
 * the sample it is docked under. The answer column is edited in speed edit through a delegate that
 * takes its mask from the module for the current row. Two toolbar buttons ask the module to move
 * the current analysis up or down; a failed move is traced and shown to the user. A record-level
 * change refreshes the grid hint from the module.
 */
#include "zvBrwTsnLabAnalyser.h"

#include "LabGridMarks.h"
#include "zvEdtTsnLabAnalyser.h"
#include "zvdmBrwTsnLabAnalyser.h"

#include "framework/ListReadRight.h"
#include "framework/SpeedEditDelegate.h"

#include "core/uGlobals.h"
#include "core/uTraceList.h"

#include "db/DataSource.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include "labtext/LabResult.h"

#include <QAction>
#include <QTableView>
#include <QToolBar>

namespace {

// The answer cell in speed edit: typed through the mask of the row's
// analysis, a decimal comma stored as a point, written through the list's
// speed edit (rights, lock, audit) as every other cell is.
class TAnswerDelegate : public TSpeedEditDelegate {
public:
    // The mask is a function evaluated on each edit, so it follows whatever analysis is current.
    TAnswerDelegate(TfrmBrwTsnLabAnalyser* list, std::function<QString()> mask)
        : TSpeedEditDelegate(list), answerMask_(std::move(mask))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The editor is named edSvar so it can be found by name.
        QWidget* editor = TSpeedEditDelegate::createEditor(parent, option, index);
        editor->setObjectName(QStringLiteral("edSvar"));
        return editor;
    }

protected:
    QString CellMask(const QModelIndex&) const override { return answerMask_(); }
    QVariant TypedValue(const QModelIndex& index, const QString& typed) const override
    {
        // The typed text is converted by TypedLabDecimal (comma to point) before the base
        // delegate's own conversion.
        return TSpeedEditDelegate::TypedValue(index, TypedLabDecimal(typed));
    }

private:
    std::function<QString()> answerMask_;
};

} // namespace

TfrmBrwTsnLabAnalyser::TfrmBrwTsnLabAnalyser(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwTsnLabAnalyser"));
    setWindowTitle(QStringLiteral("Analyser"));
    // Rights such as the change right checked in MoveAnalysis are looked up for akBedrift.
    Kind = akBedrift;
    RequireReadRight(*this);
    CreateModule();
    CreateMoveButtons();
}

TdmBrwTsnLabAnalyser* TfrmBrwTsnLabAnalyser::Module() const
{
    return static_cast<TdmBrwTsnLabAnalyser*>(DataModule);
}

void TfrmBrwTsnLabAnalyser::CreateModule()
{
    auto* dm = static_cast<TdmBrwTsnLabAnalyser*>(CreateDataModule(
        [](QObject* owner) { return new TdmBrwTsnLabAnalyser(owner); }, QStringLiteral("dmBrwTsnLabAnalyser")));
    // The list is always a sample's: its table opens in the order its tie
    // takes (PRVID+PLASS, the first that fits PRVID) and on no rows until
    // the tie scopes it, its rows with the open.
    dm->tNmk241->setIndexName(QStringLiteral("NMK2412"));
    dm->tNmk241->setScopeOnOpen(QStringLiteral("1"), QStringLiteral("0"));
    dm->tNmk241->setListedOnOpen(true);
    dm->DoCreate();
    SetListDataSet(dm->tNmk241);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtTsnLabAnalyser(owner); };
    PrimaryKey = QStringLiteral("NMK2410");
    const int mark = gridModel->columns().indexOf(QStringLiteral("Merk"));
    if (mark >= 0)
        dbgBrowse->setItemDelegateForColumn(mark, new TLabMarkDelegate(LimitMarkPicture, this));
    const int answer = gridModel->columns().indexOf(QStringLiteral("SVAR"));
    if (answer >= 0)
        dbgBrowse->setItemDelegateForColumn(answer, new TAnswerDelegate(this, [dm] { return dm->CurrentAnswerMask(); }));
    connect(dsoBrowse, &zv::db::DataSource::dataChange, this, [this](zv::db::Field* f) {
        if (!f) FollowRow();
    });
}

void TfrmBrwTsnLabAnalyser::CreateMoveButtons()
{
    const QString hint = QStringLiteral("Flytt analysen opp eller ned");
    acUp = new QAction(style()->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("Flytt opp"), this);
    acUp->setObjectName(QStringLiteral("acFlyttOpp"));
    acDown = new QAction(style()->standardIcon(QStyle::SP_ArrowDown), QStringLiteral("Flytt ned"), this);
    acDown->setObjectName(QStringLiteral("acFlyttNed"));
    for (QAction* a : {acUp, acDown}) {
        a->setToolTip(hint);
        a->setStatusTip(hint);
        tbBrowse->addAction(a);
    }
    connect(acUp, &QAction::triggered, this, [this] { MoveAnalysis(-1); });
    connect(acDown, &QAction::triggered, this, [this] { MoveAnalysis(+1); });
}

void TfrmBrwTsnLabAnalyser::MoveAnalysis(int direction)
{
    TdmBrwTsnLabAnalyser* dm = Module();
    // Without the change right the move silently does nothing.
    if (!dm || !FormHasRight(Kind, rtChange))
        return;
    try {
        dm->MoveAnalysis(direction);
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Flytt analyse i ") + objectName(), e);
        zv::sys::Dialogs::current().message(QStringLiteral("Analysen ble ikke flyttet:\r") + QString::fromUtf8(e.what()));
    }
}

// The grid's hint is the laboratory's own view of the row.
void TfrmBrwTsnLabAnalyser::FollowRow()
{
    TdmBrwTsnLabAnalyser* dm = Module();
    if (!dm || !dm->tNmk241->active())
        return;
    QString hint;
    // An empty table leaves the hint empty.
    if (!dm->tNmk241->isEmpty())
        dm->LabAnalysisText(hint);
    dbgBrowse->setToolTip(hint);
}
