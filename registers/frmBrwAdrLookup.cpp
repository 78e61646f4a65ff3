/*
 * Sets up the addressee list: it creates and opens its own data module, shows that module's
 * tNmkAdr and opens rows in the addressee record window, keyed by NMKADR5.
 */
#include "frmBrwAdrLookup.h"

#include "zvEditAdrMain.h"
#include "zvdmBrwAdrLookup.h"

#include "framework/ListReadRight.h"

TbrwAdrLookup::TbrwAdrLookup(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("brwAdrLookup"));
    setWindowTitle(QStringLiteral("Adressater"));
    Kind = akAdressat;
    // The read-right check comes first, before the data module is created and opened.
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrwAdrLookup*>(
        CreateDataModule([](QObject* o) { return new TdmBrwAdrLookup(o); }, QStringLiteral("dmBrwAdrLookup")));
    dm->DoCreate();
    SetListDataSet(dm->tNmkAdr);
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmAdrEditMain(owner); };
    PrimaryKey = QStringLiteral("NMKADR5");
}
