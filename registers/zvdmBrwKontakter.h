// TdmBrwKontakter: the contact log list's module: the date, the kind and the
// state as texts, the officer; the entry rules of TdmEdtKontakter hold here
// too.
#pragma once

#include "zvdmEdtKontakter.h"

class TdmBrwKontakter : public TdmEdtKontakter {
    Q_OBJECT
public:
    explicit TdmBrwKontakter(QObject* owner = nullptr);
};
