// TSemaphoreRecord: the record of the code table NMK50 with T "h" and KODE
// "SEMAFO", whose record lock serialises key and number assignment across all
// workstations (and with the other programs that share the data folder).
//
// The lock is held while it is wanted explicitly (Lock/Unlock) or while a
// dataset that took a key under it is still being edited (HoldForPost): it is
// released only when both have ended, so a record is written before another
// workstation can compute the next key. The hold ends when the dataset
// reports that it left edit or insert state (after post or cancel).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <vector>

namespace zv::db {
class DataSet;
class TableDataSet;
}

class TSemaphoreRecord : public QObject {
    Q_OBJECT
public:
    // `table` is a dataset on NMK50 under tag NMK50; it is opened on first use.
    explicit TSemaphoreRecord(zv::db::TableDataSet& table);
    ~TSemaphoreRecord() override;

    static QString Key() { return QStringLiteral("hSEMAFO"); }

    // Positions the table on the semaphore record, appending it when the
    // table lacks it. Several workstations appending at once all settle on
    // the first record with the key.
    void Find();
    // Whether the table is one the database server holds.
    bool OnServer() const;
    // One attempt; the engine answers at once.
    bool TryLock();
    // Locks, asking "Posten er opptatt av en annen bruker\rPrøve igjen?" while
    // another workstation holds it; false when the user answers No.
    bool Lock();
    // Ends the explicit hold; the lock goes when no post holds it either.
    void Unlock();
    // Releases the lock whatever holds it.
    void Release();
    bool Locked() const { return locked_; }
    // Keeps the lock (taking it with Lock() when not held) until `dataSet`
    // leaves edit or insert state. False when the user gave up the lock.
    bool HoldForPost(zv::db::DataSet& dataSet);

private:
    void DataSetStateChanged();
    void ReleaseWhenFree();

    zv::db::TableDataSet& table_;
    uint32_t recno_ = 0;
    bool locked_ = false;
    bool explicit_ = false;
    std::vector<QPointer<zv::db::DataSet>> posts_;
};
