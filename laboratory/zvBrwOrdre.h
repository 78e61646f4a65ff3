// TfrmBrwOrdre ("Ordre"): the laboratory orders of one addressee or one
// inspection, the panel the addressee windows (kind 1, "Oppdrag", tied by
// LINKID ON VIRID) and the inspection windows (kind 3, "MHV", tied by
// LINKID ON TSNID) show on their "Ordre" tab. It takes its kind from its
// owner's Tag when it is made; its orders are made and printed in the order
// record window (TfrmEdtOrdre). The list needs the read right of its parent
// list's area, or of the addressees.
#pragma once

#include "framework/uFrmBrowsePanel.h"

class QLabel;
class TdmBrwOrdre;

class TfrmBrwOrdre : public TfrmBrowsePanel {
    Q_OBJECT
public:
    explicit TfrmBrwOrdre(QWidget* parent = nullptr);

    TdmBrwOrdre* Module() const;
    // The record kind the panel was made with.
    int OrderKind() const;
    // "Denne ordren er tilordnet:": what the current order belongs to.
    QString AssignmentText() const;

    // What an order list takes from the window it is made in: the record
    // kind (its Tag) and the rights area (a parent list's, else the
    // addressees'), whose read right it needs.
    static void TakeOwnersKind(TfrmBrowse& list, QWidget* parent);

private:
    void CreateModule();
    void CreatePanel();
    void FollowRow();

    QLabel* lblTilordnet = nullptr;
};
