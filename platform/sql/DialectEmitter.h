// The last stage of the dialect rewriter: a syntax tree (DialectTree.h)
// written out as SQLite text over the provider's tables, with the type,
// width and decimals of every value, so that the result columns can be
// described as the tables describe their fields. Names are resolved here
// (tables through the schema lookup, columns through the scopes of the
// selects); the value rules of Dialect.h are kept by the SQL each operator
// and function (DialectFunctions.h) becomes.
#pragma once

#include "Dialect.h"
#include "DialectTree.h"

#include <string>
#include <string_view>

namespace zv::sql::dialect {

// One value of the statement as SQLite text, with what is known of it.
struct Typed {
    std::string sql;
    ColumnType type = ColumnType::Unknown;
    int width = 0;
    int decimals = 0;
    std::string column;   // field name when the expression is one column
    bool aggregate = false;
};

Rewritten emitStatement(std::string_view text, const QueryAst& query, const SchemaLookup& schemas);

// The pieces the operators and the functions are written with.
bool isText(ColumnType t);
// `t` described within kMaxTextWidth characters and kMaxDecimals decimals
// (Functions.h): no width a statement asks for reaches a caller unbounded.
Typed bounded(Typed t);
std::string quoteText(std::string_view s);
std::string quoteName(std::string_view s);
// The value compared in the MACHINE order when it is text.
std::string collated(const Typed& t);
Typed between(const Typed& v, const Typed& lo, const Typed& hi, bool negated);
// A value written as text the way xBase shows it (for PADL/PADR/TRANSFORM).
std::string asText(const Typed& t);
// True (with the value) when `e` is an integer literal, signed or not.
bool constInt(const Expr& e, long& out);

} // namespace zv::sql::dialect
