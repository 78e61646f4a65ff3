// TfrmEdtArbList ("Arbeidsliste"): the record window of a work-list
// definition, over TdmEdtArbList. "Detaljer" holds the definition: its code
// (typed only when it is new; it names the list's table), description,
// material and five analyses. "Resultatbehandling" holds the list itself:
// "&Lag ny liste" rebuilds it from the samples in work and prints it, the
// grid takes the results (each written into the list and the sample's
// answer), and "&Valider resultater" colours each result by its deviation
// from the history of the same analysis at the same place (TfrmLabTrend),
// the computed average as the cell's hint. "&Skriv ut" prints the list
// (report "Arbeidsliste").
#pragma once

#include "WorkListRules.h"

#include "framework/uFrmEdit.h"

#include <QMap>
#include <QSet>
#include <QString>

#include <vector>

class QLabel;
class QLineEdit;
class QTableWidget;
class QTabWidget;
class TVxDbLookUp;
class TdmEdtArbList;
struct TWorkListRow;

// The outcome of validating one grid cell.
struct TValidObj {
    double Deviation = -1;
    double Average = -1;
    int Col = 0;
    int Row = 0;
};

class TfrmEdtArbList : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtArbList(QWidget* owner = nullptr);
    ~TfrmEdtArbList() override;

    TdmEdtArbList* Module() const { return module_; }

    // ---- overrides of the record base
    bool Validate() override;
    QString CaptionText() override;
    // The record window's "&Skriv ut" prints the list.
    void PrintRecord() override;

    // ---- the list
    // Loads the current definition's list into the grid (an empty grid when
    // it has none yet).
    void LoadGrid();
    // "&Lag ny liste": asks, rebuilds the list and prints it when it has rows.
    void NewList();
    // Rebuilds the list without asking; false after the message shown.
    bool BuildList();
    // "&Valider resultater".
    void ValidateResults();
    // Drops the validation: the colours, hints and the legend.
    void FreeValidation();
    // "&Skriv ut": the list as report "Arbeidsliste".
    void PrintList();

    // ---- what the grid shows (columns 1-5 and rows 1.. are the results;
    // ColumnTitle(0) is the title of the samples' column)
    int ResultRows() const;
    QString CellText(int column, int row) const;
    QString ColumnTitle(int column) const;
    QString RowTitle(int row) const;
    bool CellEditable(int column, int row) const;
    // True once a typed result found its sample gone from the samples in
    // work: the row is skipped until the list is made again.
    bool RowVanished(int row) const;
    TDeviationColour CellColour(int column, int row) const;
    QString CellHint(int column, int row) const;
    bool LegendShown() const;
    // Why the list cannot take results: it was made for other analyses than
    // the definition has now ("" when it can). Such a list shows no rows
    // until it is made again.
    QString StaleListText() const { return staleText_; }
    // The cell the cursor is in (column, row).
    std::pair<int, int> CurrentCell() const;
    void SetCurrentCell(int column, int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateModule();
    void CreatePages();
    QWidget* CreateDetailPage();
    QWidget* CreateResultPage();
    void CreateActions();
    void dsoEditStateChange();
    void dsoEditDataChange();
    void TabSheet2Show();
    void sg1SetEditText(int column, int row, const QString& value);
    void sg1SelectCell(int column, int row);
    void MoveToNextCell();
    void SkipVanishedRow(int row);
    // The cell takes a result: a listed analysis of a sample still in work.
    bool OpenCell(int column, int row) const;
    void PaintCell(int column, int row);

    TdmEdtArbList* module_ = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLineEdit* dbeKode = nullptr;
    QLineEdit* dbeTekst = nullptr;
    TVxDbLookUp* edMateriale = nullptr;
    TVxDbLookUp* edAnalyse[kWorkListColumns] = {};
    QLabel* lblSistTekst = nullptr;
    QLabel* lblSistDato = nullptr;
    QWidget* pnlValidate = nullptr;
    QLabel* lblStale = nullptr;
    QTableWidget* sg1 = nullptr;
    QAction* ToolButton1 = nullptr;
    QAction* ToolButton6 = nullptr;

    std::vector<TWorkListRow> rows_;
    QMap<std::pair<int, int>, TValidObj> valid_;
    QSet<int> vanished_;
    QString staleText_;
    bool loading_ = false;
    int lastColumn_ = 1;
    int lastRow_ = 1;
};
