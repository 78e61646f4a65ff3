// TfrmSakDlgAdo ("Søk i Saktabellen..."): the case picker of the archive
// card and of the inspection documents' archive dialog. It lists the cases
// of a year (or of every year) through the SQL provider, narrowed by a text
// the title must contain; a click on a column title sorts by that column and
// makes the search edit find rows by it as the user types. OK (or a double
// click) closes it with the chosen case as the query's current row.
//
// Callers: OpenCases(), exec(), then Chosen().
#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zv::db {
class DataSource;
class GridModel;
class SqlDataSet;
}

// The case the user chose.
struct TChosenCase {
    QString SakAar;
    QString SakNr;
    QString Tittel;
    QDate RegDato;
    QString KFelles;
    QString KFag;
    QString KTillegg;
};

class TfrmSakDlgAdo;

// "Sak ( F5 )" of a window: the picker over the cases, run by `run` (unset:
// shown modally); the case chosen with OK, nothing when cancelled or when
// the cases cannot be read (the user is told).
std::optional<TChosenCase> PickCase(QWidget* owner, const std::function<int(TfrmSakDlgAdo&)>& run);

class TfrmSakDlgAdo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSakDlgAdo(QWidget* parent = nullptr);
    ~TfrmSakDlgAdo() override;

    // Connects the query to the data folder, selects this year, and runs it.
    void OpenCases();
    // Runs the query for the year, title and sort in force. Errors reach the user.
    void RunQuery();
    // The current row of the query; empty when there is none.
    TChosenCase Chosen() const;
    int RowCount() const;

    // The parts the user works with, for the windows that drive the picker
    // (tests among them).
    QComboBox* YearBox() const { return cbYear; }
    QLineEdit* SearchEdit() const { return Edit1; }
    QLineEdit* TitleEdit() const { return Edit2; }
    QTableView* Grid() const { return DBGrid1; }
    QPushButton* NewCaseButton() const { return bNySak; }
    QPushButton* RefreshButton() const { return bOppdater; }
    void TitleClick(int column);

private:
    void BuildControls();
    void YearChange();
    void LocateTyped(const QString& text);
    QString SearchField() const;

    QComboBox* cbYear = nullptr;
    QLabel* lblSearch = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* bClear = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPushButton* bOk = nullptr;
    QPushButton* bCancel = nullptr;
    QPushButton* bNySak = nullptr;
    QPushButton* bOppdater = nullptr;
    zv::db::SqlDataSet* AQ = nullptr;
    zv::db::DataSource* dsAQ = nullptr;
    zv::db::GridModel* model_ = nullptr;
    QString sort_;
};
