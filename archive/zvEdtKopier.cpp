#include "zvEdtKopier.h"

#include "ArchiveModules.h"
#include "zvdmEdtKopier.h"

#include "core/zvDmLookup.h"

#include "db/TableDataSet.h"
#include "framework/VxDbLookUp.h"

#include <QFormLayout>
#include <QHBoxLayout>

TfrmEdtKopier::TfrmEdtKopier(QWidget* owner) : TfrmEdit(owner)
{
    setObjectName(QStringLiteral("frmEdtKopier"));
    setWindowTitle(QStringLiteral("Kopier"));
    Kind = akArkiv;
    PrimaryKey = QStringLiteral("NMKKOPI");
    module_ = static_cast<TdmEdtKopier*>(
        CreateDataModule(&NewCreatedModule<TdmEdtKopier>, QStringLiteral("dmEdtKopier")));
    if (!EditTable())
        SetEditDataSet(module_->tNmkKopi);

    auto* form = new QFormLayout(pnlClient);
    auto* row = new QWidget(pnlClient);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    edKopiTil = new TVxDbLookUp(row);
    edKopiTil->setObjectName(QStringLiteral("edKopiTil"));
    edKopiTil->setFixedWidth(90);
    if (dmLookup)
        edKopiTil->FindTable = dmLookup->tNMKAdrVirid;
    edKopiTil->FindResultKey = QStringLiteral("VIRID");
    edKopiTil->FindEvalString = QStringLiteral("NAVN+NAVN2");
    edKopiTil->FindStartIndex = QStringLiteral("NMKADR2");
    edKopiTil->InplaceField = QStringLiteral("REKV");
    edKopiTil->SetInplaceShow(true);
    edKopiTil->Bind(dsoEdit, QStringLiteral("VIRID"));
    rowLayout->addWidget(edKopiTil);
    rowLayout->addWidget(edKopiTil->FindLabel(), 1);
    form->addRow(QStringLiteral("Kopi til:"), row);
    resize(520, 140);
}
