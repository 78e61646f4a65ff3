// Seeks in the code table NMK50 that the sample and analysis modules share:
// a user's record id by the user's code, and a code record's KODE by its id.
#pragma once

#include <QString>

namespace zv::db {
class TableDataSet;
}

// The TABID of the user record ("I" + code) in `codes`, NMK50 ordered by
// T+KODE; empty when there is none or the code is blank.
QString UserTabId(zv::db::TableDataSet& codes, const QString& userCode);

// The KODE (trimmed) of the record `tabid` in `byTabId`, NMK50 ordered by
// TABID; empty when there is none or the id is blank. The table is left on
// the record found.
QString CodeOfTabId(zv::db::TableDataSet& byTabId, const QString& tabid);
