// TfrmBrwLab ("Laboratorieprøver"): the laboratory's list of series, over
// TdmBrwLab, in series order, the last series current when it opens. The
// main window docks it from "Labserier"; its record window is the series
// window TfrmEdtLabSerie. Under the grid the current series' remarks
// ("Merknader"), its samples ("Prøver", TfrmBrwProver tied by PAAR+JRNLNR,
// with a navigator through them) and the analyses of the current sample
// ("Analyser"). "&Handling" → "Tabeller" opens the code tables of the
// laboratory and the price update of the analyses.
#pragma once

#include "framework/uFrmBrowsePanel.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class TdmBrwLab;
class TfrmBrwProver;

class TfrmBrwLab : public TfrmBrowsePanel {
    Q_OBJECT
public:
    explicit TfrmBrwLab(QWidget* parent = nullptr);
    ~TfrmBrwLab() override;

    TdmBrwLab* Module() const;
    TfrmBrwProver* SampleList() const { return samples_; }
    QTabWidget* Pages() const { return PageControl1; }

    // ---- overrides of the list base
    QString ChildTableName() override;
    void PrepareSearchLookUp(TVxLookUp& edit) override;
    void ChildChanged(TfrmBrowse* child) override;
    // The series as the laboratory writes it: "serie 26/113".
    QString CurrentRowName() override;

    // The "Analyser" tab: the current sample's analyses as shown, one
    // "code|text|unit|result" per row, and the sample's caption.
    QStringList ShownAnalyses() const;
    QString SampleCaption() const;

    // "&Oppdater analysepriser".
    void UpdatePrices();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateModule();
    void CreatePages();
    QWidget* CreateSamplePage();
    QWidget* CreateAnalysisPage();
    void CreateTableActions();
    void tsProverShow();
    void PageControl1Change();
    void FillAnalyses();
    void FollowSample();
    void MoveSample(int step);

    QTabWidget* PageControl1 = nullptr;
    QPlainTextEdit* mmTekst = nullptr;
    QWidget* tsProver = nullptr;
    QWidget* pnlProver = nullptr;
    QWidget* tsAnalyser = nullptr;
    QTreeWidget* lvAnalyser = nullptr;
    QLabel* lblProve = nullptr;
    QLabel* lblProveAnalyser = nullptr;
    TfrmBrwProver* samples_ = nullptr;
    QAction* acPrice = nullptr;
};
