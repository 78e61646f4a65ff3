// TfrmBrwTsnLab ("Labprøver", or "Prøver - " and the kind): the list of
// inspection samples, over TdmBrwTsnLab, in journal order. It takes its
// record kind from its owner's Tag when it is made: the main window's "MHV
// prøver" and the inspection windows give 3 (the MHV samples only), the
// addressee windows 0 (all of the addressee's samples). The list needs the
// read right of MHV.
//
// Under the grid the current sample's analyses ("Analyser", docked as
// "frmBrwLabAnalyser", tied by PRVID) and its remarks. The menu "&Handling"
// holds the commands on the marked samples (the current one when none is
// marked): mark as read, define the kind, unlock for the import, and the
// assessment window; the filters "Vis uleste prøver" and "Mine prøver"; and
// the code tables. Each command locks every sample before it changes it and
// names those another workstation holds (they are left as they were).
#pragma once

#include "framework/uFrmBrowsePanel.h"

#include <QList>

class QAction;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class TListTabs;
class TVxLookUp;
class TdmBrwTsnLab;
class TfrmEdtVurd;
struct TSampleChange;

class TfrmBrwTsnLab : public TfrmBrowsePanel {
    Q_OBJECT
public:
    explicit TfrmBrwTsnLab(QWidget* parent = nullptr);
    ~TfrmBrwTsnLab() override;

    TdmBrwTsnLab* Module() const;
    // The record kind the list was made with.
    int SampleKind() const;
    // The table's query the list was made with (the kind's), under which
    // its filters stand.
    const QString& BaseQuery() const { return baseQuery_; }

    // ---- the commands of "&Handling"
    void MarkRead();                    // "&Merk som lest"
    void ShowUnread(bool on);           // "&Vis uleste prøver"
    void ShowMySamples(bool on);        // "&Mine prøver"
    void DefineKind(int kind);          // "&Definer oppdragsgiver"
    void UnlockForImport();             // "Lås opp"
    void ToggleAssessment(bool on);     // "&Vurdering"
    void ConvertEuCodes();              // "&Konverter EUKODER"
    void OpenImportFile();              // "Å&pne labdatafil"
    // The assessment of the current sample given to the marked samples
    // (mode 1) or to its whole series (mode 8).
    void UpdateAssessment(int mode);

    // The samples a command works on: the marked rows, else the current one.
    QList<uint32_t> ChosenSamples() const;

    // ---- overrides of the list base
    void PrepareSearchLookUp(TVxLookUp& edit) override;
    void PrintList() override;

    TListTabs* Tabs() const { return tabs_; }
    TfrmEdtVurd* AssessmentWindow() const { return vurd_; }

private:
    void CreateModule();
    void CreatePages();
    void CreateDataMenu();
    void CheckCustomerSettings();
    void FollowRow();
    void UpdateCaption();
    void UpdateKindMenus();
    void Report(const TSampleChange& change);
    bool TiedByVirid() const;
    void RestoreRow(uint32_t recno);

    QString baseQuery_;
    QTabWidget* PageControl1 = nullptr;
    TListTabs* tabs_ = nullptr;
    QPlainTextEdit* mmMerknad = nullptr;
    TfrmEdtVurd* vurd_ = nullptr;
    QAction* acRead = nullptr;
    QAction* acShowUnread = nullptr;
    QAction* acMySamples = nullptr;
    QAction* acOverwrite = nullptr;
    QAction* acVurd = nullptr;
    QAction* acOpenImport = nullptr;
    QAction* acKonverterEU = nullptr;
    QMenu* mnuOppdragsgiver = nullptr;
    QMenu* popOppdragsgiver = nullptr;
};
