// TdmEdtUnderenhet: the data module of a business's sub-units (NMKUEH) and
// their own status records (NMK12, marked by UEHID). A new sub-unit gets its
// UEHID under the semaphore record; a new status record of a sub-unit gets
// the addressee's code, the sub-unit's id and its officer, or the user's
// code when the sub-unit has none. Sub-unit statuses never change the
// addressee's own status.
#pragma once

#include "core/uDataModuleSemaphor.h"

class TdmEdtUnderenhet : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtUnderenhet(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkUeh = nullptr;   // sub-units by UEHID
    zv::db::TableDataSet* tNmk12 = nullptr;    // status records by REKV+UEHID

    // The code of the addressee `virid`; empty when it is not found.
    static QString AddresseeCode(const QString& virid);
    // Scopes the status records to the current sub-unit.
    void ScopeStatuses();
    // True when the addressee `virid` has `trade` as its main trade or a
    // sub-unit other than the current one with it.
    bool TradeTaken(const QString& virid, const QString& trade);

protected:
    void DataModuleCreate() override;

private:
    zv::db::TableDataSet* tUehSeek_ = nullptr;   // NMKUEH by VIRID+BRANSJE, read
};
