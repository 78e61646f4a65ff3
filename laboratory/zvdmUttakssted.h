// The sampling places of an addressee (NMK60, by REKV+STED): a two-character
// place code, its name, the material and analysis set-up its samples get,
// the trade and the map reference. A new place gets its key PK_PUNKT under
// the semaphore record. A place stays while its addressee is on file: the
// samples of every year name it by addressee and place code.
#pragma once

#include "core/uDataModuleSemaphor.h"

class TdmEdtUttakssted : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtUttakssted(QObject* owner = nullptr);
    zv::db::TableDataSet* tNmk60 = nullptr;
};

class TdmBrwUttakssted : public TdmEdtUttakssted {
    Q_OBJECT
public:
    explicit TdmBrwUttakssted(QObject* owner = nullptr);
};
