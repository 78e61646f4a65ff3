// TfrmBrwMhvMain ("Miljørettet helsevern"): the list of inspections, over
// TdmBrwMhvTsn, from the newest. The main window's "Befaring" docks it in
// its list panel; the addressee windows embed it on their tab "Tilsyn" under
// the relation VIRID. Its rows open TfrmEdtMhvMain.
//
// Under the grid, tabs show the current inspection's remarks and, once the
// mouse has been over them, the lists tied to it: orders and decisions,
// findings and documents by TSNID, the laboratory's samples (their tab
// page's Tag 3) and orders (the window's Tag 3) by LINKID. Sorted on the
// addressee's code or name, the tool bar's search finds an addressee by name.
//
// The menu "Data" opens the code tables of projects and examinations and
// "Tilordne prøver" links laboratory samples to the current inspection. The
// list needs the read right of inspections.
#pragma once

#include "framework/uFrmBrowsePanel.h"

class QAction;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class TdmBrwMhvTsn;
class TListTabs;

class TfrmBrwMhvMain : public TfrmBrowsePanel {
    Q_OBJECT
public:
    explicit TfrmBrwMhvMain(QWidget* parent = nullptr);
    ~TfrmBrwMhvMain() override;

    static constexpr int kHelpContext = 8010;

    TdmBrwMhvTsn* Module() const;
    TListTabs* Tabs() const { return tabs_; }

    // "Tilordne prøver" for the current row.
    void AssignSamples();

    void PrepareSearchLookUp(TVxLookUp& edit) override;

private:
    void CreateModule();
    void CreatePages();
    void CreateDataMenu();
    void ShowPanelCaptions();
    void OnLink(TfrmBrowse* child, const QString& key);

    QTabWidget* PageControl1 = nullptr;
    TListTabs* tabs_ = nullptr;
    QPlainTextEdit* mmMerknad = nullptr;
    QMenu* mnuData = nullptr;
    QAction* Prosjekter1 = nullptr;
    QAction* Undersokelser1 = nullptr;
    QAction* acTilordne = nullptr;
};
