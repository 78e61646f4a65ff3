#include "frmBrwAvtaler.h"

#include "zvdmBrwAvtaler.h"

#include "framework/ListReadRight.h"

TfrmBrwAvtaler::TfrmBrwAvtaler(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwAvtaler"));
    setWindowTitle(QStringLiteral("Avtaler"));
    Kind = akAdressat;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrwAvtaler*>(
        CreateDataModule([](QObject* o) { return new TdmBrwAvtaler(o); }, QStringLiteral("dmBrwAvtaler")));
    dm->DoCreate();
    SetListDataSet(dm->tNmkAvt);
    PrimaryKey = QStringLiteral("NMKAVT4");
}
