// TdmKontoOver: the account overview's tables: the entries (NMKKONOVER in
// date order, filtered to the year and account chosen), the accounts
// (NMKKONTO) and the addressees whose names an entry can take. A new entry
// gets today's date, this year and the chosen account, and at its first
// save a key counted under the semaphore; amounts are stored with two
// decimals and a decimal comma. An entry is never stored under "<ALLE>".
#pragma once

#include "core/uDataModule.h"

struct TKontoTotals;

class TdmKontoOver : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmKontoOver(QObject* owner = nullptr);
    ~TdmKontoOver() override;

    zv::db::TableDataSet* tKonOver = nullptr;    // NMKKONOVER by DATO
    zv::db::TableDataSet* tKonto = nullptr;      // NMKKONTO by KONTO
    zv::db::TableDataSet* tAdresser = nullptr;   // NMKADR by name

    // The account numbers in account order.
    QStringList Accounts();
    // Shows the entries of `year` (four digits) and `account` (or
    // AllAccountsItem()) in date order.
    void ApplyFilter(const QString& year, const QString& account);
    const QString& Account() const { return account_; }
    // The totals of the entries in the view, read without moving.
    TKontoTotals Totals() const;

signals:
    // An entry was saved or deleted: the totals change.
    void EntriesChanged();

protected:
    void DataModuleCreate() override;

private:
    void BeforeInsert();
    void NewRecord();
    void BeforePost();

    QString account_;
};
