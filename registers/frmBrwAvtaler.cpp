/*
 * Sets up the appointment list over its data module's tNmkAvt, keyed by NMKAVT4, with no record
 * window. A delegate styles the cells through AppointmentCellLook, given the logged-in user's
 * code.
 */
#include "frmBrwAvtaler.h"

#include "zvdmBrwAvtaler.h"

#include "ListCellColours.h"

#include "core/uGlobals.h"
#include "core/uSecClass.h"
#include "framework/ListReadRight.h"

#include "db/GridModel.h"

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
    // The officer code behind the shown name marks the user's own appointments.
    if (Model()) Model()->setExtraFields({QStringLiteral("SAKSBEH")});
    if (auto* grid = findChild<QTableView*>(QStringLiteral("dbgBrowse")))
        grid->setItemDelegate(new TCellColourDelegate(this, [](const QString& f, const TCellColourDelegate::Value& v) {
            // When SecClass is null the user code passed on is empty, so no row is compared
            // against a real user.
            return AppointmentCellLook(f, v, SecClass ? SecClass->UserCode : QString());
        }));
}
