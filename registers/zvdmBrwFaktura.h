// TdmBrwFaktura: the data module of the invoice lists ("Faktura" in the main
// window and on the addressee list's tab). Its invoice table gives the
// columns year, number, dates, totals and the addressee's name; the lists
// start on the newest invoice.
#pragma once

#include "core/RowSeeksAhead.h"
#include "core/uDataModule.h"

class TdmBrwFaktura : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmBrwFaktura(QObject* owner = nullptr);

    zv::db::TableDataSet* tNMkFakt = nullptr;   // invoices by FID

protected:
    void DataModuleCreate() override;

private:
    // The addressees of the rows the list is about to draw, sought at once.
    TRowSeeksAhead ahead_;
};
