// The virtual-table module "zvtable": one SQLite table over one of our DBF
// tables, read through the engine (xb::Cursor), read-only.
//
// What a row looks like to SQLite (the rules of Dialect.h):
// - character fields: text in UTF-8, padded to the field's width as stored,
//   declared COLLATE MACHINE (trailing blanks ignored, code-page order);
// - numeric fields (N F I B Y): integers when the field has no decimals,
//   else reals; a blank numeric field is 0;
// - dates: 'YYYY-MM-DD', the empty date '' (never NULL, so empty dates equal
//   each other); datetimes 'YYYY-MM-DD HH:MM:SS';
// - logicals 0/1; memos their text in UTF-8.
// Deleted records are left out unless the connection asks for them.
// Equalities on the leading parts of a tag's key (parts being fields,
// UPPER(field) or DTOS(field) joined by +, such as T+KODE) and ranges on a
// key of one field are answered by a scope on that tag, so a lookup by key
// never reads the table. Tags with a FOR condition, unique and descending
// tags are not used (they do not hold every record in key order).
#pragma once

#include "Dialect.h"
#include "xbase/Cursor.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace zv::sql {

struct TableContext {
    bool hideDeleted = true;
    // Records the module has stepped onto (for tests and support).
    uint64_t rowsRead = 0;
    // Schemas of the tables created so far, by SQLite table name.
    std::map<std::string, TableSchema> schemas;
    // Statements of the connection that may run again (prepared, not yet
    // finalized). While there is one, the cursors a run lets go are kept
    // (`idle`, by table path) for the next run to take instead of opening
    // the table again; they go with the last such statement, so a table
    // stays open only as long as a statement that reads it.
    int statements = 0;
    std::map<std::string, std::vector<std::unique_ptr<xb::Cursor>>> idle;
    static constexpr size_t kIdlePerTable = 4;
};

// Registers the module on `db`; `ctx` must outlive the connection.
// A table is made with: CREATE VIRTUAL TABLE temp."name" USING zvtable('<path of the .dbf>')
void registerTableModule(sqlite3* db, TableContext* ctx);

} // namespace zv::sql
