#include "zvBrwKopier.h"

#include "ArchiveModules.h"
#include "zvEdtKopier.h"
#include "zvdmBrwKopier.h"

#include "db/GridModel.h"
#include "framework/ListReadRight.h"

TfrmBrwKopier::TfrmBrwKopier(QWidget* parent) : TfrmBrowse(parent)
{
    setObjectName(QStringLiteral("frmBrwKopier"));
    setWindowTitle(QStringLiteral("Kopi til"));
    Kind = akArkiv;
    RequireReadRight(*this);
    auto* dm = static_cast<TdmBrwKopier*>(
        CreateDataModule(&NewCreatedModule<TdmBrwKopier>, QStringLiteral("dmBrwKopier")));
    SetListDataSet(dm->tNmkKopi);
    gridModel->setColumns(TdmBrwKopier::Columns());
    EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtKopier(owner); };
    PrimaryKey = QStringLiteral("NMKKOPI");
}

TdmBrwKopier* TfrmBrwKopier::Module() const
{
    return static_cast<TdmBrwKopier*>(DataModule);
}
