// TdmBrwOrdre: the data module of the order panel, the order module with the
// list's columns: the order number, date, what it concerns, marking, case
// officer, status and status date.
#pragma once

#include "zvdmEdtOrdre.h"

class TdmBrwOrdre : public TdmEdtOrdre {
    Q_OBJECT
public:
    explicit TdmBrwOrdre(QObject* owner = nullptr) : TdmEdtOrdre(owner) { setObjectName(QStringLiteral("dmBrwOrdre")); }
};
