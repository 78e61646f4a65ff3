/*
 * Links samples to one inspection. A fresh TdmMhvProver is created, and a lookup dialog picks one
 * sample, first among the addressee's samples on the inspection date. A yes/no question then
 * chooses the whole series, and AssignSamples links the samples, with a warning naming any that
 * were skipped. A test hook can replace the running of the dialog.
 */
#include "MhvSampleAssignment.h"

#include "zvdmMhvProver.h"

#include "framework/VxLookDlg.h"
#include "framework/VxLookUp.h"

#include "sys/Dialogs.h"

#include <QDialog>

#include <memory>

namespace {

std::function<int(TfrmLookDlg&)>& DialogRunner()
{
    // Shared by every call until SetSampleDialogRunner replaces it; empty means the dialog is
    // shown.
    static std::function<int(TfrmLookDlg&)> runner;
    return runner;
}

// The chosen sample's PRVID; empty when the user chose none.
QString PickSample(QWidget* window, TdmMhvProver& dm, const TMhvInspectionRef& inspection)
{
    TVxLookUp VxLookUp1(window);
    VxLookUp1.setObjectName(QStringLiteral("VxLookUp1"));
    VxLookUp1.hide();
    VxLookUp1.ExtraBtnShow = true;
    VxLookUp1.ExtraBtnCaption = QStringLiteral("&Vis alle..");
    VxLookUp1.ExtraBtnGlyph = false;
    VxLookUp1.clear();
    VxLookUp1.FindTable = dm.tNmk24;
    VxLookUp1.FindResultKey = QStringLiteral("PRVID");
    VxLookUp1.FindEvalString = QStringLiteral("PRVID");
    VxLookUp1.LookupQuery = SamplesOnDateFilter(inspection.Virid, inspection.TsnDato);
    // The extra button widens the query to all of the addressee's samples; capturing by reference
    // holds because the dialog runs before PickSample returns.
    VxLookUp1.OnExtraBtnClick = [&dm, &inspection] { dm.tNmk24->setQuery(SamplesOfAddresseeFilter(inspection.Virid)); };
    VxLookUp1.RunDialog = DialogRunner();
    VxLookUp1.OpenDialog();
    return VxLookUp1.DialogResult == QDialog::Accepted ? VxLookUp1.ResultKey : QString();
}

} // namespace

void SetSampleDialogRunner(std::function<int(TfrmLookDlg&)> runner)
{
    DialogRunner() = std::move(runner);
}

bool AssignInspectionSamples(QWidget* window, const TMhvInspectionRef& inspection)
{
    // Without an inspection id there is nothing to link to, so no module or dialog is created.
    if (inspection.TsnId.trimmed().isEmpty()) return false;
    auto dm = std::make_unique<TdmMhvProver>(window);
    dm->DoCreate();
    const QString prvid = PickSample(window, *dm, inspection);
    if (prvid.trimmed().isEmpty()) return false;
    const bool wholeSeries = zv::sys::Dialogs::current().yesNo(
        QStringLiteral("Vil du knytte hele prøveserien til dette tilsynet?"), QStringLiteral("Tilknytt prøver"));
    const TSampleAssignment result = dm->AssignSamples(prvid, inspection.TsnId, wholeSeries);
    const QString skipped = SkippedSamplesText(result);
    if (!skipped.isEmpty()) zv::sys::Dialogs::current().warning(skipped, QStringLiteral("Tilknytt prøver"));
    return !result.Linked.isEmpty();
}
