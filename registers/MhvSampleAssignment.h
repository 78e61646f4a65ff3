// "Tilordne prøver": linking laboratory samples to an inspection, the same in
// the inspection list and the inspection record window. The user picks a
// sample among those of the inspected addressee taken on the inspection date
// ("&Vis alle.." offers all of the addressee's samples), then says whether
// the sample's whole series goes with it ("Vil du knytte hele prøveserien til
// dette tilsynet?"). Samples another workstation holds are left as they are
// and named afterwards.
#pragma once

#include <QDate>
#include <QString>

#include <functional>

class QWidget;
class TfrmLookDlg;

struct TMhvInspectionRef {
    QString TsnId;
    QString Virid;
    QDate TsnDato;
};

// Runs the assignment for `inspection` with `window` as the owner of its
// dialogs; true when at least one sample was linked.
bool AssignInspectionSamples(QWidget* window, const TMhvInspectionRef& inspection);

// For tests: answers the sample find dialog in place of the user (null: the
// dialog is shown).
void SetSampleDialogRunner(std::function<int(TfrmLookDlg&)> runner);
