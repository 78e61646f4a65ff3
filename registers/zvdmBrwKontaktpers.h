// TdmBrwKontaktpers: the contact persons list's module and its columns.
#pragma once

#include "zvdmEdtKontaktpers.h"

class TdmBrwKontaktpers : public TdmEdtKontaktpers {
    Q_OBJECT
public:
    explicit TdmBrwKontaktpers(QObject* owner = nullptr);
};
