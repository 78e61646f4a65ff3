// TfrmKontoOver ("KontoOversikt"): a simple ledger of income and expenses per
// account and year. The user picks a year and an account (or "<ALLE>"), sees
// the entries in date order with the totals of income, expenses and their
// difference, types new entries directly in the grid ("Ny", "Lagre",
// "Angre", "Slett") and copies the view to a spreadsheet ("Til Excel"). The
// main window's "Kontooversikt" opens one more each time.
#pragma once

#include <QWidget>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTableView;
class QToolBar;
class TdmKontoOver;
class TKontoOverModel;

namespace zv::db {
class DataSource;
class GridModel;
}

class TfrmKontoOver : public QWidget {
    Q_OBJECT
public:
    explicit TfrmKontoOver(QWidget* parent = nullptr);
    ~TfrmKontoOver() override;

    // Follows the two boxes.
    void ApplyFilter();
    // Sums the entries of the view into the three totals.
    void UpdateTotals();

    QComboBox* YearBox() const { return cbYear; }
    QComboBox* AccountBox() const { return cbKonto; }
    QTableView* Grid() const { return wwDBGrid1; }
    QString TotalIn() const;
    QString TotalOut() const;
    QString Difference() const;
    // The grid's column of a field; -1 when it is not shown.
    int Column(const QString& field) const;
    TdmKontoOver* Module() const { return dm_; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void ToExcel();
    void NewEntry();
    void DeleteEntry();
    void FollowDataSet();
    // Angre: the typed cell and the entry's edit are dropped.
    void CancelEntry();
    bool EntryBeingTyped() const;
    bool LeaveEntry();
    void BoxChanged();

    TdmKontoOver* dm_ = nullptr;
    zv::db::DataSource* dsKonOver = nullptr;
    zv::db::GridModel* grid_ = nullptr;
    TKontoOverModel* model_ = nullptr;
    QComboBox* cbYear = nullptr;
    QComboBox* cbKonto = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* DataSetInsert1 = nullptr;
    QAction* DataSetPost1 = nullptr;
    QAction* DataSetCancel1 = nullptr;
    QAction* DataSetDelete1 = nullptr;
    QAction* acExcel = nullptr;
    QTableView* wwDBGrid1 = nullptr;
    QPlainTextEdit* dbMerknad = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* lblInn = nullptr;
    QLabel* lblUt = nullptr;
    QLabel* lblDiff = nullptr;
    bool following_ = false;
    // The box items the view shows.
    int shownYear_ = -1;
    int shownKonto_ = -1;
};
