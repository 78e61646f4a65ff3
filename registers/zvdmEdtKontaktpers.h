// TdmEdtKontaktpers: the data module of an addressee's contact persons
// (NMK54, by REKV+INITIAL).
#pragma once

#include "core/uDataModule.h"

class TdmEdtKontaktpers : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmEdtKontaktpers(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmk54 = nullptr;
};
