// TdmBrwMhvPlg: the orders list's module: the decision, the result and the
// means of each order under the list's own texts, and the list's labels.
#pragma once

#include "zvdmEdtMhvPlg.h"

class TdmBrwMhvPlg : public TdmEdtMhvPlg {
    Q_OBJECT
public:
    explicit TdmBrwMhvPlg(QObject* owner = nullptr);

    // True while an order is still open: it has no result date.
    static bool IsOpen(const zv::db::DataSet& order);
};
