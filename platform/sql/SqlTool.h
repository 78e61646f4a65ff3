// The engine tool's "sql" command: runs one statement over a folder's tables
// (as free tables) and writes the rows as tab-separated UTF-8 text after one
// line of column names. Used by tests and support.
#pragma once

#include <ostream>
#include <string>

namespace zv::sql {

// Character values without trailing blanks; numbers with the column's
// decimals; dates as YYYY-MM-DD (empty for the empty date); logicals as T/F;
// NULL as an empty field. Tabs, line breaks and backslashes inside values are
// written as \t, \n, \r and \\. Returns 0, or 1 after writing the error to `err`.
int runSqlTool(const std::string& folder, const std::string& sql, std::ostream& out, std::ostream& err);

// `s` as one field of such a line: tabs, line breaks and backslashes written
// as \t, \n, \r and \\.
std::string tsvField(const std::string& s);

} // namespace zv::sql
