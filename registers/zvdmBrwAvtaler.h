// TdmBrwAvtaler: the appointments list's module (NMKAVT by VIRID): the kind
// as text and the officer's name.
#pragma once

#include "core/uDataModule.h"

class TdmBrwAvtaler : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmBrwAvtaler(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkAvt = nullptr;
};
