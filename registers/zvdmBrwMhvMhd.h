// TdmBrwMhvMhd: the findings list's module: the finding's examination named
// from the code table ("Undersøkelse") beside its code, and the list's labels.
#pragma once

#include "zvdmEdtMhvMhd.h"

class TdmBrwMhvMhd : public TdmEdtMhvMhd {
    Q_OBJECT
public:
    explicit TdmBrwMhvMhd(QObject* owner = nullptr);
};
