// TfrmDlgNACE ("NACE-koder"): picks an industry code from NMKNACE. The list
// follows "Tekst inneholder:" as it is typed (the text goes into the query as
// a value, never as statement text); "Søk i KODE:" finds the first row whose
// sort column begins with what is typed; a column title sorts by it.
#pragma once

#include "core/zvDmLookup.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zv::db {
class DataSource;
class GridModel;
class SqlDataSet;
}

// The query of the list for the text typed and the sort column ("KODE" or
// "TEKST"; anything else sorts by KODE).
TSqlStatement NaceStatement(const QString& text, const QString& sort);

class TfrmDlgNACE : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDlgNACE(QWidget* parent = nullptr);
    ~TfrmDlgNACE() override;

    void RunQuery();
    // The code of the current row; empty without one.
    QString ChosenCode() const;
    int RowCount() const;
    void TitleClick(int column);

private:
    void LocateTyped(const QString& text);

    zv::db::SqlDataSet* AQ = nullptr;
    zv::db::DataSource* dsAQ = nullptr;
    zv::db::GridModel* model_ = nullptr;
    QLabel* lblSok = nullptr;
    QLineEdit* edSok = nullptr;
    QLineEdit* edTekst = nullptr;
    QPushButton* bFjern = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPushButton* bOk = nullptr;
    QPushButton* bCancel = nullptr;
    QString sort_ = QStringLiteral("KODE");
};

// The NACE lookup's dialog button: the chosen code, nothing when cancelled.
std::optional<QString> ChooseNaceCode(QWidget* owner);
