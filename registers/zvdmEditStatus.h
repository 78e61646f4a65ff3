// TdmEditStatus: the data module of a business's status history (NMK12).
// After every save and every delete of a status record of the business
// itself, the addressee's STATUS, STATUSDATO and GODKJTIL are set from the
// newest record that remains; a sub-unit's records leave them alone. The
// addressee record is locked while it is written; a lock another station
// holds leaves the status record saved and says the addressee was not
// updated.
#pragma once

#include "core/uDataModuleSemaphor.h"

class TdmEditStatus : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEditStatus(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmk12 = nullptr;    // status records by REKV+DTOS(DATO)
    zv::db::TableDataSet* tNmkUeh = nullptr;   // the sub-units by VIRID+BRANSJE

    // The sub-units of the addressee `rekv` as (UEHID, "trade - name").
    QList<std::pair<QString, QString>> SubUnits(const QString& rekv);

protected:
    enum class TMirrorCause { Saved, Deleted };
    // Sets the addressee `rekv`'s status from its newest business record.
    void MirrorStatus(const QString& rekv, TMirrorCause cause);

private:
    zv::db::TableDataSet* tAdr_ = nullptr;     // NMKADR by REKV, written
    zv::db::TableDataSet* tScan_ = nullptr;    // NMK12 by REKV+DTOS(DATO), read
    QString deletedRekv_;
    bool deletedOwn_ = false;
};
