/*
 * Builds the work-list browse window: it creates its data module, shows that module's tNmkADef as
 * the list, and opens TfrmEdtArbList to edit an entry.
 */
#include "zvBrwArbList.h"

#include "zvEdtArbList.h"
#include "zvdmBrwArbList.h"

#include "framework/ListReadRight.h"

TfrmBrwArbList::TfrmBrwArbList(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwArbList"));
    setWindowTitle(QStringLiteral("Arbeidslister"));
    Kind = akLab;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrwArbList*>(
        CreateDataModule([](QObject* owner) { return new TdmBrwArbList(owner); }, QStringLiteral("dmBrwArbList")));
    // DoCreate runs before SetListDataSet, so the list is handed tNmkADef after the module has set
    // it up.
    dm->DoCreate();
    SetListDataSet(dm->tNmkADef);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtArbList(owner); };
}

TdmBrwArbList* TfrmBrwArbList::Module() const
{
    // This cast is only valid while DataModule is the TdmBrwArbList made in the constructor.
    return static_cast<TdmBrwArbList*>(DataModule);
}
