/*
 * Sets up the list of copy addressees over its module's tNmk55, keyed by NMK55, with rows opening
 * TfrmEdtKopitil.
 */
#include "frmBrwKopitil.h"

#include "frmEdtKopitil.h"
#include "zvdmBrwKopitil.h"

#include "framework/ListReadRight.h"

TbrwKopitil::TbrwKopitil(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("brwKopitil"));
    setWindowTitle(QStringLiteral("Kopitil adressater"));
    Kind = akAdressat;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrwKopitil*>(
        CreateDataModule([](QObject* o) { return new TdmBrwKopitil(o); }, QStringLiteral("dmBrwKopitil")));
    // The module is opened before SetListDataSet hands its table to the list.
    dm->DoCreate();
    SetListDataSet(dm->tNmk55);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtKopitil(owner); };
    PrimaryKey = QStringLiteral("NMK55");
}
