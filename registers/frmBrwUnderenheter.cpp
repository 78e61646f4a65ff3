#include "frmBrwUnderenheter.h"

#include "frmEdtUnderenhet.h"
#include "zvdmBrwUnderenhet.h"

#include "framework/ListReadRight.h"

TfrmBrwUnderenheter::TfrmBrwUnderenheter(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwUnderenheter"));
    setWindowTitle(QStringLiteral("Underenheter"));
    HelpContext = kHelpContext;
    Kind = akAdressat;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrwUnderenhet*>(
        CreateDataModule([](QObject* o) { return new TdmBrwUnderenhet(o); }, QStringLiteral("dmBrwUnderenhet")));
    dm->DoCreate();
    SetListDataSet(dm->tNmkUeh);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtUnderenhet(owner); };
    PrimaryKey = QStringLiteral("NMKUEH");
}

TdmBrwUnderenhet* TfrmBrwUnderenheter::Module() const
{
    return static_cast<TdmBrwUnderenhet*>(DataModule);
}
