// TdmEdtBransjer: the data module of the trade register, the code-table
// records of kind "B" (NMK50). A new trade's code must be free; its record
// id TABID is taken under the semaphore record.
#pragma once

#include "core/uDataModuleSemaphor.h"

class TdmEdtBransjer : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtBransjer(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmk50 = nullptr;   // trades by T+KODE

    // The setting TKFREQ: the inspection interval of each class, three
    // characters each.
    QString InspectionIntervals();

protected:
    std::pair<QString, QString> TakenKeyMessage(const zv::db::TableDataSet& table, const QString& code) override;
    void DataModuleCreate() override;

private:
    zv::db::TableDataSet* tSeek_ = nullptr;   // NMK50 by T+KODE, read
};
