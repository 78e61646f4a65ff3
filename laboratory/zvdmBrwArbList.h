// TdmBrwArbList: the data module of the list of work-list definitions
// ("Arbeidslister"), NMKADEF in record order (the table has no index), and
// the base of the record window's module.
#pragma once

#include "core/uDataModule.h"

class TdmBrwArbList : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmBrwArbList(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkADef = nullptr;   // the definitions, NMKADEF
};
