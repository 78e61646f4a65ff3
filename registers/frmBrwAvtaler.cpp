#include "frmBrwAvtaler.h"

#include "zvdmBrwAvtaler.h"

#include "ListCellColours.h"

#include "framework/ListReadRight.h"

#include <QTableView>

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
    if (auto* grid = findChild<QTableView*>(QStringLiteral("dbgBrowse")))
        grid->setItemDelegate(new TCellColourDelegate(
            this, [](const QString& f, const TCellColourDelegate::Value& v) { return AppointmentCellColour(f, v); }));
}
