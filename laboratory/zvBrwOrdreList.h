// TfrmBrwOrdreList ("Liste over ordrer (kan kun opprette i delsystemene)"):
// the main window's list of every laboratory order, of every kind, opened by
// "Vis ordrer". Orders are made in the panels of the addressee and
// inspection windows; this list only shows them: the order number, the
// addressee, date, what it concerns, marking, case officer, status and status
// date, and under the grid what the current order belongs to.
//
// "&Under arbeid" (Ctrl+U) shows only the orders under work, and again every
// order; each time the list goes to the last order.
#pragma once

#include "framework/uFrmBrowsePanel.h"

class QAction;
class QGroupBox;
class QLabel;
class TdmEdtOrdre;

class TfrmBrwOrdreList : public TfrmBrowsePanel {
    Q_OBJECT
public:
    explicit TfrmBrwOrdreList(QWidget* parent = nullptr);

    TdmEdtOrdre* Module() const;
    // "&Under arbeid": only the orders under work (on) or every order (off).
    void ShowUnderWork(bool on);
    // The details group's caption and text.
    QString DetailsCaption() const;
    QString AssignmentText() const;

private:
    void CreateModule();
    void CreatePanel();
    void CreateActions();
    void ShowOnlyListColumns();
    void FollowRow();

    QGroupBox* gbDetaljer = nullptr;
    QLabel* lblTilordnet = nullptr;
    QAction* acUnderArbeid = nullptr;
};
