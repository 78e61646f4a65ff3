#include "frmBrwMhvMhd.h"

#include "framework/ListReadRight.h"
#include "MhvPanelCaption.h"
#include "frmEdtMhvMhd.h"
#include "zvdmBrwMhvMhd.h"

#include "db/GridModel.h"

TfrmBrwMhvMhd::TfrmBrwMhvMhd(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwMhvMhd"));
    setWindowTitle(QStringLiteral("Undersøkelser"));
    HelpContext = kHelpContext;
    Kind = akBedrift;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrwMhvMhd*>(
        CreateDataModule([](QObject* o) { return new TdmBrwMhvMhd(o); }, QStringLiteral("dmBrwMhvMhd")));
    dm->DoCreate();
    SetListDataSet(dm->tNMkMhd);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtMhvMhd(owner); };
    PrimaryKey = QStringLiteral("NMKMHD");
}

TdmBrwMhvMhd* TfrmBrwMhvMhd::Module() const
{
    return static_cast<TdmBrwMhvMhd*>(DataModule);
}

void TfrmBrwMhvMhd::PrintList()
{
    TakePanelCaption(*this);
    TfrmBrowse::PrintList();
}
