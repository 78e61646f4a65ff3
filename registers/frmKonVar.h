// TfrmKonVar ("Faktura: Kontoer, Varer og Faste opplysninger"): the chart of
// accounts (NMKKONTO), the article catalogue (NMKVARL) and the sender's fixed
// data, on three tabs. Accounts and articles are listed in a grid with the
// current row's fields under it and the tool bar "Ny", "Lagre", "Angre",
// "Slett". A new account or article takes the next number (KNR, VLNR) under
// the semaphore record. The invoice list's menu "Data" opens it, modeless.
#pragma once

#include "core/uDataModuleSemaphor.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QTableView;
class TInvoiceSettingsPage;

namespace zv::db {
class DataSource;
class GridModel;
}

// The module of the window: accounts by KONTO and articles by VARE.
class TdmKonVar : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmKonVar(QObject* owner = nullptr);

    zv::db::TableDataSet* TKonto = nullptr;
    zv::db::TableDataSet* TVarl = nullptr;

private:
    void StoreArticleAsAmounts(zv::db::TableDataSet& article);
    // The next number of `field`: one more than the highest stored, read as
    // numbers (so "10" follows "9"), written without blanks.
    void AssignNumber(zv::db::TableDataSet& table, const QString& field);
};

class TfrmKonVar : public QWidget {
    Q_OBJECT
public:
    explicit TfrmKonVar(QWidget* parent = nullptr);
    ~TfrmKonVar() override;

    TdmKonVar* Module() const { return module_; }
    // Points both tables at `folder` and opens them.
    void OpenTables(const QString& folder);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Sheet {
        zv::db::DataSource* source = nullptr;
        zv::db::GridModel* model = nullptr;
        QTableView* grid = nullptr;
    };
    QWidget* CreateSheet(Sheet& sheet, zv::db::TableDataSet* table, const char* name, const QStringList& columns,
                         const QStringList& titles, QWidget* fields);
    QWidget* CreateAccountFields();
    QWidget* CreateArticleFields();
    void FillAccountChoices();

    TdmKonVar* module_ = nullptr;
    QTabWidget* pgcMain = nullptr;
    Sheet accounts_;
    Sheet articles_;
    QComboBox* cbVareKonto = nullptr;
    TInvoiceSettingsPage* tsFaste = nullptr;
};
