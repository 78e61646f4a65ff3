// TdmEdtKopier: the data module of one copy recipient of an archive card
// (NMKKOPI: the card's AAR and JRNLNR and the addressee's internal id).
#pragma once

#include "core/uDataModule.h"

class TdmEdtKopier : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmEdtKopier(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkKopi = nullptr;
};
