// TdmEdtKontakter: the data module of an addressee's contact log (NMK10). A
// new entry is dated now and "Under arbeid"; it gets its number (per
// addressee, four digits) at its first save under the semaphore record, and
// keeps it for good: a later save never renumbers an entry.
#pragma once

#include "core/uDataModuleSemaphor.h"

class TdmEdtKontakter : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtKontakter(QObject* owner = nullptr);

    zv::db::TableDataSet* tNMk10 = nullptr;   // the contact log by DTOS(DATO)+NR

private:
    void AssignNumber(zv::db::DataSet& entry);

    zv::db::TableDataSet* tNrSeek_ = nullptr;   // NMK10 by REKV+NR+..., read
};
