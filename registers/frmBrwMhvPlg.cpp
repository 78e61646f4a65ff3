#include "frmBrwMhvPlg.h"

#include "framework/ListReadRight.h"
#include "MhvPanelCaption.h"
#include "frmEdtMhvPlg.h"
#include "zvdmBrwMhvPlg.h"

#include "db/GridModel.h"

TfrmBrwMhvPlg::TfrmBrwMhvPlg(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwMhvPlg"));
    setWindowTitle(QStringLiteral("Pålegg/vedtak"));
    HelpContext = kHelpContext;
    Kind = akBedrift;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrwMhvPlg*>(
        CreateDataModule([](QObject* o) { return new TdmBrwMhvPlg(o); }, QStringLiteral("dmBrwMhvPlg")));
    dm->DoCreate();
    SetListDataSet(dm->tNmkMhp);
    Model()->setRowStyleHook([](const zv::db::DataSet& row, zv::db::RowStyle& style) {
        if (TdmBrwMhvPlg::IsOpen(row)) style.foreground = Qt::red;
    });
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtMhvPlg(owner); };
    PrimaryKey = QStringLiteral("NMKMHP");
}

TdmBrwMhvPlg* TfrmBrwMhvPlg::Module() const
{
    return static_cast<TdmBrwMhvPlg*>(DataModule);
}

void TfrmBrwMhvPlg::PrintList()
{
    TakePanelCaption(*this);
    TfrmBrowse::PrintList();
}
