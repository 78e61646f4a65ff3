// TdmBrwUnderenhet: the sub-unit list's module: each sub-unit's name and its
// trade with the trade's text.
#pragma once

#include "zvdmEdtUnderenhet.h"

class TdmBrwUnderenhet : public TdmEdtUnderenhet {
    Q_OBJECT
public:
    explicit TdmBrwUnderenhet(QObject* owner = nullptr);
};
