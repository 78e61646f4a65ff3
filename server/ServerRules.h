// The rules of the data folder's tables, kept by the server for every
// station and every client, whatever sends the write: the key, reference
// and value rules of core/ (TableRules.h, FieldRules.h) and a record's bytes
// as the table check reads them. A station checks first and tells the user
// early; the server's refusal carries the same text (operation
// zv::remote::kRuleRefusal), and nothing is written.
#pragma once

#include "xbase/Table.h"

#include <cstdint>
#include <vector>

namespace xb {
class LocalTableCursor;
}

namespace zv::server {

// Before `rec` is written over its record (an append when its recno is 0):
// its bytes (deletion mark, numbers, dates, logicals and memo pointers, but
// the memo fields in `memosReplaced`), its values (a value of a ruled field
// is put in its stored form or refused) and its keys (never empty, held by
// no other live row). Throws xb::Error with the program's text.
void checkWrite(xb::LocalTableCursor& c, xb::Record& rec, const std::vector<int>& memosReplaced);
// Before record `recno` is marked deleted (a row another table names stays)
// or recalled (its key must still be free).
void checkDeletion(xb::LocalTableCursor& c, uint32_t recno, bool deleted);

} // namespace zv::server
