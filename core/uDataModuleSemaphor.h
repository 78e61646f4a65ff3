// TdmSemaphor: the data module of every register that creates numbered
// records. It holds the semaphore record of the code table (tSemaphor), under
// whose lock keys and numbers are assigned, and the change log of laboratory
// series (M4Logg, table NMK2M4, opened on first use).
//
// A descendant's BeforePost of a new record calls LockSemaphore(true) (false
// aborts the post), assigns its keys and may release with LockSemaphore(false)
// at once: a key taken with NextKey, NextKeyInScope or AssignTabId keeps the
// lock until its record is written or the insert is cancelled.
#pragma once

#include "SemaphoreRecord.h"
#include "uDataModule.h"

#include <memory>

class TdmSemaphor : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmSemaphor(QObject* owner = nullptr);
    ~TdmSemaphor() override;

    zv::db::TableDataSet* tSemaphor = nullptr;
    zv::db::TableDataSet* M4Logg = nullptr;

    // Lock false ends this module's explicit hold and returns true. Lock true
    // takes the semaphore record, asking "Posten er opptatt av en annen
    // bruker\rPrøve igjen?" while another workstation holds it; false when
    // the user answers No.
    bool LockSemaphore(bool Lock);
    // Records that series Id changed: one record per series in NMK2M4 with
    // station, date, seconds since midnight and Status (a "D" keeps the
    // stored status). A repeated call for the same id writes nothing.
    void LogChange(const QString& Id, const QString& Status);

    TSemaphoreRecord& Semaphore() override;

protected:
    void DataModuleCreate() override;
    // Whether the module seeks the semaphore record as it is made (making it
    // when the table lacks it). On the database server the other modules
    // seek it only when they first lock it: one made at log-in makes sure
    // it is there.
    virtual bool FindsSemaphoreAtCreate() const { return false; }
    void DataModuleDestroy() override;

private:
    std::unique_ptr<TSemaphoreRecord> semaphore_;
    QString lastLoggedTable_;
    QString lastLoggedId_;
};

// Takes a module's semaphore record for the length of a scope (asking as
// LockSemaphore(true) does) and lets it go at the end; Taken() is false
// when the user gave up.
class TSemaphoreHold {
public:
    explicit TSemaphoreHold(TdmSemaphor& module) : module_(module), taken_(module.LockSemaphore(true)) {}
    ~TSemaphoreHold()
    {
        if (taken_) module_.LockSemaphore(false);
    }
    TSemaphoreHold(const TSemaphoreHold&) = delete;
    TSemaphoreHold& operator=(const TSemaphoreHold&) = delete;
    bool Taken() const { return taken_; }

private:
    TdmSemaphor& module_;
    bool taken_;
};
