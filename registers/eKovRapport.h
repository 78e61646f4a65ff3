// TfrmRapporter ("Rapporter MHV"): runs the reports stored in NMKSQL. The
// user picks a report by name, fills the search panels it offers and runs it
// ("&Kjør", Ctrl+K); the rows are shown in a grid, go to a spreadsheet (with
// or without a pivot table) or to an HTML page, and a row opens the record
// behind it. The main window docks the window in its list panel.
//
// A report runs read-only, needs the inspections' read right, and takes what
// the user typed as bound values. A report that fails is told with the
// provider's text and leaves the grid empty.
#pragma once

#include "zvdmRapporter.h"

#include <QMap>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;
class QToolBar;
class TReportConditions;
class TVxLookUp;

namespace zv::db {
class DataSource;
class GridModel;
}

class TfrmRapporter : public QWidget {
    Q_OBJECT
public:
    explicit TfrmRapporter(QWidget* parent = nullptr);
    ~TfrmRapporter() override;

    // Choosing a report in "  Rapport:  " (as the drop-down's close-up).
    void ChooseReport(const QString& navn);
    // "&Kjør".
    void acRunExecute();
    // "Nullstill".
    void acResetExecute();
    // "Åpne vindu" and a double click.
    void OpenRow();
    // The grid title click: sorts by the column, the second time descending.
    void TitleClick(int column);
    // "Eksporter til HTML": the page, opened on the desktop.
    void ExportHtml();

    int RowCount() const;
    QString Footer() const;
    QTableView* Grid() const { return wwDBGrid1; }
    zv::db::SqlDataSet* Result() const { return dm_->AQ; }
    // The search panel `no` (its widget, for the tests and the layout).
    QWidget* Panel(int no) const { return panels_.value(no).panel; }
    // The search panels' edits, mode boxes and dates by panel number.
    QLineEdit* Edit(int no) const { return panels_.value(no).edit; }
    QComboBox* Mode(int no) const { return panels_.value(no).mode; }
    QComboBox* ToMode(int no) const { return panels_.value(no).toMode; }
    QCheckBox* Use(int no) const { return panels_.value(no).use; }
    QDateEdit* FirstDate(int no) const { return panels_.value(no).first; }
    QDateEdit* SecondDate(int no) const { return panels_.value(no).second; }
    QComboBox* YearBox() const { return cbAar; }
    TVxLookUp* Addressee() const { return vxAdr; }
    QComboBox* ReportBox() const { return dbLookupSQL; }

private:
    struct TPanel {
        QWidget* panel = nullptr;
        QComboBox* mode = nullptr;
        QLineEdit* edit = nullptr;
        QCheckBox* use = nullptr;
        QComboBox* toMode = nullptr;
        QDateEdit* first = nullptr;
        QDateEdit* second = nullptr;
    };

    void FormCreate();
    void CreatePanels();
    void ShowPanels();
    void AddConditions(TReportConditions& conditions) const;
    void AfterRun();
    void ExportExcel(bool pivot);
    bool HasRows(const QString& caption = QStringLiteral("Kan ikke eksportere...")) const;
    void UpdateDateRow(int no);
    void CloseWindow();

    TdmRapporter* dm_ = nullptr;
    TStoredReport report_;
    zv::db::DataSource* dsAQ = nullptr;
    zv::db::GridModel* model_ = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* acRun = nullptr;
    QAction* acReset = nullptr;
    QAction* acSok = nullptr;
    QAction* acExcel = nullptr;
    QAction* acPivot = nullptr;
    QAction* acHtml = nullptr;
    QAction* acOpen = nullptr;
    QAction* acFirst = nullptr;
    QAction* acPrior = nullptr;
    QAction* acNext = nullptr;
    QAction* acLast = nullptr;
    QAction* acHelp = nullptr;
    QAction* acClose = nullptr;
    QComboBox* dbLookupSQL = nullptr;
    QWidget* pnlSok = nullptr;
    QMap<int, TPanel> panels_;
    QComboBox* cbAar = nullptr;
    TVxLookUp* vxAdr = nullptr;
    QLineEdit* edHidden = nullptr;
    QTableView* wwDBGrid1 = nullptr;
    QLabel* lblAntall = nullptr;
    QProgressBar* pBar = nullptr;
    QString sortField_;
    bool descending_ = false;
};
