#include "frmBrwVarer.h"

#include "frmEdtFakt.h"
#include "frmEditVarer.h"
#include "zvdmBrwVarer.h"

#include "framework/ListReadRight.h"

#include "core/uGlobals.h"

TfrmBrwVarer::TfrmBrwVarer(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwVarer"));
    setWindowTitle(QStringLiteral("Varer"));
    HelpContext = kHelpContext;
    Kind = akArkiv;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmbrwVarer*>(
        CreateDataModule([](QObject* o) { return new TdmbrwVarer(o); }, QStringLiteral("dmBrwVarer")));
    dm->DoCreate();
    SetListDataSet(dm->tNmkVarer);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEditVarer(owner); };
    PrimaryKey = QStringLiteral("VNR");
    // A line deleted from the list totals its invoice too.
    dm->LineChanged = [dm](const QString& fid) { RecountInvoiceAfterLineChange(dm->GetDataPath(), fid); };
}

TdmbrwVarer* TfrmBrwVarer::Module() const { return static_cast<TdmbrwVarer*>(DataModule); }
