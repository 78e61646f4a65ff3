/*
 * Sets up the contact person list over its module's tNmk54, keyed by NMK54, with rows opening
 * TfrmEdtKontaktpers and help context kHelpContext.
 */
#include "frmBrwKontaktpers.h"

#include "frmEdtKontaktpers.h"
#include "zvdmBrwKontaktpers.h"

#include "framework/ListReadRight.h"

TfrmBrwKontaktpers::TfrmBrwKontaktpers(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwKontaktpers"));
    setWindowTitle(QStringLiteral("Kontaktpersoner"));
    HelpContext = kHelpContext;
    Kind = akTabell;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrwKontaktpers*>(
        CreateDataModule([](QObject* o) { return new TdmBrwKontaktpers(o); }, QStringLiteral("dmBrwKontaktpers")));
    // The module is opened before its table is handed to the list through SetListDataSet.
    dm->DoCreate();
    SetListDataSet(dm->tNmk54);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtKontaktpers(owner); };
    PrimaryKey = QStringLiteral("NMK54");
}
