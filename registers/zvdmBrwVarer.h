// TdmbrwVarer: the data module of the line list "Varer" on the invoice
// windows' tab: account, description, quantity, tax, net and gross of each
// line of the invoice.
#pragma once

#include "zvdmEdtVarer.h"

class TdmbrwVarer : public TdmEdtVarer {
    Q_OBJECT
public:
    explicit TdmbrwVarer(QObject* owner = nullptr);
};
