// The FoxPro SQL dialect rewritten to SQLite. rewrite() reads one SELECT
// statement (with UNIONs) as the program and its stored reports write it and
// gives SQLite text that means the same over the provider's tables, together
// with the result columns' names, types and widths.
//
// Values inside the rewritten SQL follow these rules (the SQL functions of
// Functions.h and the table module keep them too):
// - character fields are text padded with blanks to the field's width, as the
//   tables hold them; every comparison of character values ignores trailing
//   blanks and orders by the tables' code page (collation MACHINE), so
//   "KODE = 'AB'" finds "AB    ". `=` compares the whole of both sides, so an
//   empty right side matches only blank values, never every row. `==` is exact
//   (trailing blanks count).
// - `+` between character values concatenates (widths add up, as in xBase);
//   LIKE ignores trailing blanks of the value and of the pattern; `$` looks
//   for its left side as it stands (an empty left side is found nowhere).
// - dates are ISO text 'YYYY-MM-DD'; the empty date is '' (it is equal to
//   every other empty date and sorts before all dates; CTOD of a text that is
//   no date gives it, so "d > CTOD('30.12.1899')" holds for every filled date).
// - numbers are numbers, logicals 0/1, memos text.
// - a UNION's columns are named and typed by its first select; a character
//   column is as wide as the widest of the selects (nothing is cut).
// - values from the program are parameters: `?`, `?name` or `:name`.
// Only SELECT is read; anything the rewriter cannot read is refused with a
// zv::sql::Error naming the place, never passed on half understood.
//
// The rewriter works in stages, each in its own file: DialectLexer (text to
// tokens), DialectParser (tokens to the tree of DialectTree.h), DialectEmitter
// (tree to SQLite text) with DialectFunctions (the table of functions).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::sql {

enum class ColumnType { Char, Number, Date, Logical, Memo, Unknown };

struct ColumnInfo {
    std::string name;                 // result names are lower case
    ColumnType type = ColumnType::Unknown;
    int width = 0;                    // characters for Char; digits for Number
    int decimals = 0;
};

struct TableSchema {
    std::vector<ColumnInfo> columns;
};

// Gives the schema of a table by its name (lower case), or nullptr when there
// is no such table. The connection makes the table reachable as it answers.
using SchemaLookup = std::function<const TableSchema*(const std::string& name)>;

struct Rewritten {
    std::string sql;
    std::vector<ColumnInfo> columns;
    std::vector<std::string> parameters;   // in order of appearance; "" for `?`
};

Rewritten rewrite(std::string_view foxSql, const SchemaLookup& schemas);

} // namespace zv::sql
