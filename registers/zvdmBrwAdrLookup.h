// TdmBrwAdrLookup: the plain addressee list's module (attached addressees):
// the columns, and the tables that keep an addressee from being deleted.
#pragma once

#include "core/uDataModule.h"

class TdmBrwAdrLookup : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmBrwAdrLookup(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkAdr = nullptr;

protected:
    void DataModuleCreate() override;
};
