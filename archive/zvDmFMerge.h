// TdmFMerge: the data module of the document merge. It carries the archive
// card being merged or registered, the inspection with its orders and
// decisions, the inspection documents (NMKMHR), the card's copy recipients,
// and the contact persons and statuses the merge items read.
//
// A new card gets its journal year and number (JournalNumberRule), its
// document number within its case and its addressee's internal id, all
// under the semaphore record, held until the card is written; a new
// inspection document row gets its RAPID the same way. A refused semaphore
// stores nothing.
#pragma once

#include "core/uDataModuleSemaphor.h"

class TdmFMerge : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmFMerge(QObject* owner = nullptr);

    zv::db::TableDataSet* tArkiv = nullptr;      // NMK01 by NMK011
    zv::db::TableDataSet* tMHV = nullptr;        // NMKMHT: the inspection
    zv::db::TableDataSet* tNmkMhp = nullptr;     // NMKMHP: its orders and decisions
    zv::db::TableDataSet* tNMkMhr = nullptr;     // NMKMHR: inspection documents
    zv::db::TableDataSet* tNmkKopi = nullptr;    // NMKKOPI: copy recipients (read only)
    zv::db::TableDataSet* tNmk54 = nullptr;      // NMK54: contact persons
    zv::db::TableDataSet* tNmk12 = nullptr;      // NMK12: statuses

private:
    void tArkivBeforePost(zv::db::DataSet& card);
};
