// TdmEdtMhvPlg: the data module of an order or decision of an inspection
// (NMKMHP). Beside the order it keeps the order's inspection (NMKMHT) and
// that inspection's addressee (NMKADR) in step with the current order, for
// the window's header: the addressee block NAVNADR and the inspection date.
// A new order gets its key PLGID at its first save under the semaphore
// record; while another workstation holds the semaphore the user may try
// again or leave the order unsaved in the window.
#pragma once

#include "core/uDataModuleSemaphor.h"

#include <QDate>

class TdmEdtMhvPlg : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtMhvPlg(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkMhp = nullptr;   // orders by PLGID
    zv::db::TableDataSet* tNMKMHT = nullptr;   // the inspection of the current order
    zv::db::TableDataSet* tNMKAdr = nullptr;   // the addressee of that inspection, with NAVNADR
    zv::db::TableDataSet* tNmk52 = nullptr;    // postcodes

    // The addressee block of the current order's inspection; empty when
    // there is none.
    QString AddresseeBlock() const;
    // The date of the current order's inspection; invalid when there is none.
    QDate InspectionDate() const;

protected:
    void DataModuleCreate() override;

private:
    void FollowOrder();
    void FollowInspection();
    void AdrCalcFields(zv::db::DataSet& adr);
};
