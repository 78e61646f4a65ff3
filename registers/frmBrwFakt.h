// The invoice lists, both over TdmBrwFaktura and opening TfrmEdtFakt, both
// starting on the newest invoice and marking unpaid invoices (no payment
// date) in a light red:
//
//   TfrmBrwFaktMain ("Faktura"): the main window's list, with the current
//     invoice's remarks and lines ("Varer") under the grid; its menu "Data"
//     opens the accounts, articles and fixed data ("Kontoer,varer og Faste
//     oppl.").
//   TfrmBrwFakt ("Faktura"): the list on the addressee windows' tab
//     "Faktura", for one addressee (relation VIRID).
//
// Both need the read right of the archive area.
#pragma once

#include "framework/uFrmBrowsePanel.h"

class QAction;
class QTabWidget;
class TdmBrwFaktura;
class TListTabs;

namespace zv::db {
class DataSet;
}

// An invoice that has its key but no payment date.
bool InvoiceUnpaid(const zv::db::DataSet& row);

class TfrmBrwFaktMain : public TfrmBrowsePanel {
    Q_OBJECT
public:
    explicit TfrmBrwFaktMain(QWidget* parent = nullptr);

    static constexpr int kHelpContext = 8300;

    TdmBrwFaktura* Module() const;
    TListTabs* Tabs() const { return tabs_; }

    // "Kontoer,varer og Faste oppl.": the window of accounts, articles and
    // fixed data, on the folder of the list's table.
    QWidget* OpenAccountsAndArticles();

private:
    TListTabs* tabs_ = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QAction* acKonVar = nullptr;
};

class TfrmBrwFakt : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwFakt(QWidget* parent = nullptr);

    static constexpr int kHelpContext = 8300;

    TdmBrwFaktura* Module() const;
};
