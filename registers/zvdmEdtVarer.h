// TdmEdtVarer ("dmEdtVarer"): the data module of an invoice line (NMKVARER).
// A new line starts with quantity 1 and every amount 0 and takes its key VNR
// under the semaphore record at its first save (a refused semaphore leaves
// it unsaved). The article catalogue and the chart of accounts are the
// line window's lists; the invoice table gives the number the window shows.
// After a line is saved or deleted, LineChanged tells the windows, whose
// invoice then recomputes its totals.
#pragma once

#include "core/uDataModuleSemaphor.h"

#include <functional>

class TdmEdtVarer : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtVarer(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkVarer = nullptr;   // invoice lines by VNR
    zv::db::TableDataSet* tNMKVARL = nullptr;    // articles by VARE
    zv::db::TableDataSet* tNmkFakt = nullptr;    // invoices by FID, read only
    zv::db::TableDataSet* TKonto = nullptr;      // accounts by KONTO, read only

    // The invoice's number ("24 / 00017") of the line's FID; empty when no
    // invoice has that FID.
    QString InvoiceNumberOf(const QString& fid);

    // Called with the line's FID after a line was saved or deleted.
    std::function<void(const QString& fid)> LineChanged;

private:
    void VarerAfterInsert();
    QString deletedFid_;
};
