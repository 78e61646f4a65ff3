// The key of a new row (an inspection, a finding, an order, a document row,
// a circular's log row): the next key of its order, right-aligned, taken
// under the semaphore record. The semaphore stays held until the row is
// written or its insert cancelled, so two workstations never give two rows
// the same key; a row never goes to the table without its key.
#pragma once

#include "db/TableDataSet.h"

class TdmSemaphor;

// What happens when another workstation holds the semaphore and the user
// gives up its own question ("Prøve igjen?").
enum class TKeyRefusal {
    Abandon,    // the post is abandoned without a further word
    AskAgain,   // "Posten er låst av en annen bruker! Prøve på nytt?": Yes tries again
};

// For a row in insert state: field := the next key of `tag`. Throws
// zv::db::Abort when the semaphore is refused, and what the key assignment
// throws; the module's own hold of the semaphore ends in every case.
void AssignNewKey(TdmSemaphor& module, zv::db::TableDataSet& table, const QString& field, const QString& tag,
                  TKeyRefusal refusal);
