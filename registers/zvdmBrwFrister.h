// TdmBrwFrister: the deadlines that have not been met, read once into memory
// through the SQL provider: open orders of inspections (an order's FRIST, or
// FRISTFHV when FRIST is empty, while it has no result date) and archive
// cards with a last answer date that are not finished and not of status "B".
// The newest deadline comes first. The window sorts and searches the rows in
// memory.
#pragma once

#include "core/uDataModule.h"
#include "core/uSecClass.h"
#include "core/zvDmLookup.h"

namespace zv::db {
class SqlDataSet;
}

// The statement over the areas the user may read: the orders of inspections
// with the inspection right, the archive cards with the archive right; empty
// when neither.
TSqlStatement DeadlinesStatement(bool orders, bool archive);

class TdmBrwFrister : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmBrwFrister(QObject* owner = nullptr);
    ~TdmBrwFrister() override;

    // The rows, read in memory (result fields type, dato, saksbeh, rekv,
    // navn, gjelder, frister, resdato, key).
    zv::db::SqlDataSet* ClientDataSet1 = nullptr;

    // Reads the deadlines the user may see (again). Throws with the
    // provider's text followed by " ConnStr: " and the connection string.
    void Open(const TSecClass& user);
};
