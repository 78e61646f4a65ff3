/*
 * Rewrites one FoxPro SELECT into SQLite by lexing, parsing it into a tree, then emitting against
 * the table schemas.
 */
#include "Dialect.h"

#include "DialectEmitter.h"
#include "DialectLexer.h"
#include "DialectParser.h"

namespace zv::sql {

Rewritten rewrite(std::string_view foxSql, const SchemaLookup& schemas)
{
    const auto query = dialect::parseStatement(foxSql, dialect::lex(foxSql));
    return dialect::emitStatement(foxSql, *query, schemas);
}

} // namespace zv::sql
