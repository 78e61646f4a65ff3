// TdmEdtKopitil: the data module of an addressee's fixed copy-to addressees
// (NMK55, by REKV+KOPITIL).
#pragma once

#include "core/uDataModule.h"

class TdmEdtKopitil : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmEdtKopitil(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmk55 = nullptr;
};
