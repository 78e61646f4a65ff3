// TdmEdtSak: the data module of the case window. A new case gets today's
// registration date and the user as case officer, and, when it is stored,
// its case year (the four-digit year of the storing workstation's clock) and
// the next case number of that year: the first case of a year gets 00001,
// whatever cases of other years hold. The number is taken under the
// semaphore record, held until the case is on file; a refused semaphore
// stores nothing. A case that still has archive cards cannot be deleted.
#pragma once

#include "core/uDataModuleSemaphor.h"

class TdmEdtSak : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtSak(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkSak = nullptr;

    // The delete check's entries: cards of the case (NMK01 by NMK016).
    static QStringList CardsOfCase();

protected:
    void DataModuleCreate() override;

private:
    void tNmkSakAfterInsert(zv::db::DataSet& sak);
    void tNmkSakBeforePost(zv::db::DataSet& sak);
};
