// TfrmBrwFrist ("Frister - ikke etterkommet"): every deadline not met yet,
// open orders of inspections and unfinished archive cards, newest first. The
// main window's "Frister" runs it modally. A column title sorts by that
// column and opens the search line ("  Søk etter:"), which moves to the
// nearest row as the user types; "Å&pne" and a double click open the
// inspection or the archive card behind the row.
#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QTableView;
class QToolBar;
class QWidget;
class TdmBrwFrister;

namespace zv::db {
class DataSource;
class GridModel;
}

class TfrmBrwFrist : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBrwFrist(QWidget* parent = nullptr);
    ~TfrmBrwFrist() override;

    // Without the deadlines (the reading failed and the user was told) the
    // window does not come up.
    int exec() override;

    // "&Oppfrisk": reads the deadlines again.
    void Refresh();
    // "Å&pne": the inspection or archive card of the current row.
    void OpenRow();
    // A click on a column's title.
    void TitleClick(int column);
    int RowCount() const;
    QTableView* Grid() const { return DBGrid1; }
    QLineEdit* SearchEdit() const { return edSok; }
    // The field of the current row (empty without one).
    QString CurrentValue(const QString& field) const;

private:
    void FormCreate();
    void edSokChange(const QString& text);
    void PrintDeadlines();
    void SortBy(const QString& field);
    void ShowColumns();

    TdmBrwFrister* dm_ = nullptr;
    zv::db::DataSource* DataSource1 = nullptr;
    zv::db::GridModel* model_ = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* acRefresh = nullptr;
    QAction* acPrint = nullptr;
    QAction* acOpen = nullptr;
    QAction* acClose = nullptr;
    QWidget* pnlSok = nullptr;
    QLabel* lblSok = nullptr;
    QLineEdit* edSok = nullptr;
    QTableView* DBGrid1 = nullptr;
    QString sortField_;
    bool loaded_ = false;
};
