// TfrmBrwArkivMain ("Arkiv"): the post journal, docked in the main window by
// the archive area's action. The grid lists the cards in journal order
// (opening on the last one) with the current card's details under it; the
// card window opens on a row. "Status til Behandlet" closes the marked cards;
// the "Data" menu opens the current card's document and the archive's code
// tables. Needs the archive read right.
#pragma once

#include "framework/uFrmBrowsePanel.h"

class QAction;
class QMenu;
class TdmBrwArkiv;
class TfrmInfoArkivMain;

class TfrmBrwArkivMain : public TfrmBrowsePanel {
    Q_OBJECT
public:
    explicit TfrmBrwArkivMain(QWidget* parent = nullptr);

    static constexpr int kHelpContext = 3010;

    TdmBrwArkiv* Module() const;
    TfrmInfoArkivMain* Info() const { return info_; }

    // The main document of the current card.
    QString DocumentPath() const;
    // "Status til Behandlet" on the marked rows.
    void SetMarkedHandled();
    void OpenDocument();

    void UpdateInfoWin() override;
    void PrepareSearchLookUp(TVxLookUp& edit) override;

private:
    void CreateMenus();
    void UpdateCommands();
    void AfterTitleClick(int column);

    TfrmInfoArkivMain* info_ = nullptr;
    QAction* acBehandlet = nullptr;
    QAction* acOpenDoc = nullptr;
    QAction* acPostliste = nullptr;
    QAction* acMalmaker = nullptr;
};
