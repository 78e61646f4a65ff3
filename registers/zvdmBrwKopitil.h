// TdmBrwKopitil: the copy-to list's module: the copy addressee's name and
// whether the copy goes with laboratory and with inspection letters.
#pragma once

#include "zvdmEdtKopitil.h"

class TdmBrwKopitil : public TdmEdtKopitil {
    Q_OBJECT
public:
    explicit TdmBrwKopitil(QObject* owner = nullptr);
};
