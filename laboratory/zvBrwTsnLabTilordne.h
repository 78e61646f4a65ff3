// The map registers of the laboratory import, opened floating from the
// sample list: the ties of a laboratory's addressees (TfrmBrwTsnLabTilordne,
// "Tilordnede adressater") and of its material and analysis codes
// (TfrmBrwTsnLabTilordneTab, "Tilordnede tabellposter") to ours. Each row
// shows the laboratory's record beside ours; under the grid both in full.
// Ties are made only by the import: the lists and their record windows offer
// no "&Opprett". The lists need the read right of the firm area.
#pragma once

#include "framework/uFrmBrowse.h"

class QLabel;
class TdmBrwTsnLabTilordne;
class TdmBrwTsnLabTilordneTab;

class TfrmBrwTsnLabTilordne : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwTsnLabTilordne(QWidget* parent = nullptr);

    TdmBrwTsnLabTilordne* Module() const;
    // The two texts under the grid: our addressee and the laboratory's copy.
    QString OurText() const;
    QString LabText() const;

private:
    void FollowRow();

    QLabel* lblVar = nullptr;
    QLabel* lblLab = nullptr;
};

class TfrmBrwTsnLabTilordneTab : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwTsnLabTilordneTab(QWidget* parent = nullptr);

    TdmBrwTsnLabTilordneTab* Module() const;
    QString OurText() const;

private:
    void FollowRow();

    QLabel* lblVar = nullptr;
};
