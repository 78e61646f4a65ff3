// TdmEdtFakt ("dmEdtFakt"): the data module of an invoice (NMKFAKT) and
// what every saved invoice obeys, whatever window edits it:
//
//   - a new invoice is dated today, falls due after the standard days of the
//     settings and is saved at once, so it has its keys before its first
//     line: FID, and FNR counted within the two-digit year AAR, both taken
//     under the semaphore record (two workstations never get one number;
//     a refused semaphore leaves the invoice unsaved);
//   - its totals are the sums of its lines (Recount), written without the
//     changes a user has not saved;
//   - a paid invoice's lines become entries of the account overview
//     (NMKKONOVER) all together or not at all, once.
//
// Messages go through the dialog service; the module builds no window.
#pragma once

#include "InvoiceRules.h"

#include "core/uDataModuleSemaphor.h"

#include <QDate>

#include <functional>

class TdmEdtFakt : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtFakt(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkFakt = nullptr;   // invoices by FID
    zv::db::TableDataSet* tNmkVarer = nullptr;  // invoice lines by VNR
    zv::db::TableDataSet* TKONOVER = nullptr;   // account overview by DATO
    zv::db::TableDataSet* ATCheck = nullptr;    // account overview by KONR, read only

    // Today, for the dates and the year of a new invoice.
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    // The totals of the invoice's stored lines.
    TInvoiceTotals LineTotals(const QString& fid) const;

    // "Beregn": the invoice's totals from its lines. Shown and saved at once
    // while the invoice is only shown; while the user edits it they go into
    // the edit (saved with it), and are written again should the user cancel.
    // Throws what the write throws (an amount too wide for its field).
    void Recount();

    // "Til KontoOversikt": each line of the current invoice becomes an entry
    // of the account overview, paid on `paidText` (dd.mm.yyyy) for the
    // addressee code `addressee`. Refused with a message when the invoice is
    // unpaid, already transferred or has a line that cannot be an entry;
    // a write that fails takes back the entries written before it, so the
    // transfer can be run again. Returns the entries written.
    int TransferToAccounts(const QString& paidText, const QString& addressee);

protected:
    void DataModuleCreate() override;

private:
    void FaktAfterInsert();
    void FaktBeforePost();
    void FaktAfterPost();
    void FaktAfterCancel();
    void KonoverBeforePost();
    QStringList NumbersOfTheYear(const QString& year) const;
    struct LineRow {
        QString Konto, Antall, Beskr, Endsum;
    };
    std::vector<LineRow> LinesOf(const QString& fid) const;
    bool AlreadyTransferred(const QString& fid) const;

    bool greetNewYear_ = false;
    bool recountAfterCancel_ = false;
};

// The totals of the stored invoice `fid` of the folder `dataPath` written
// from its lines (no window shows it). Throws what the write throws.
void RecountStoredInvoice(const QString& dataPath, const QString& fid);

// Writes `amount` into a text field of two-decimal amounts; throws
// zv::db::DataError when its text is wider than the field.
void StoreAmount(zv::db::Field& field, const zv::Money& amount);
