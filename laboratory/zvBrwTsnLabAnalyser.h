// TfrmBrwTsnLabAnalyser ("Analyser"): the analyses of a sample, docked by the
// sample windows under the name "frmBrwLabAnalyser" and tied to them by
// PRVID, so its rows stand in their places within the sample. Each row shows
// its analysis, unit, answer and result and, while the office uses limit
// values, the limit mark (a picture) and the norm. The rows move up and down
// within the sample; in speed edit an answer is typed through the mask of its
// analysis, and a decimal comma is stored as a point.
#pragma once

#include "framework/uFrmBrowse.h"

class QAction;
class TdmBrwTsnLabAnalyser;

class TfrmBrwTsnLabAnalyser : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwTsnLabAnalyser(QWidget* parent = nullptr);

    TdmBrwTsnLabAnalyser* Module() const;

    // The spin "Flytt analysen opp eller ned": the current row one place up
    // (-1) or down (+1) within its sample.
    void MoveAnalysis(int direction);

private:
    void CreateModule();
    void CreateMoveButtons();
    void FollowRow();

    QAction* acUp = nullptr;
    QAction* acDown = nullptr;
};
