// The second stage of the dialect rewriter: tokens (DialectLexer.h) read into
// a syntax tree (DialectTree.h) by recursive descent. Only a SELECT statement
// (with UNIONs, an ORDER BY and an INTO clause that is read and dropped) is
// accepted; anything else is refused with the place where reading stopped.
//
// Precedence, loosest first: OR; AND; NOT; comparisons, LIKE, BETWEEN, IN,
// IS NULL; + -; * / %; ^ ** (right to left); unary + -.
#pragma once

#include "DialectLexer.h"
#include "DialectTree.h"

#include <memory>
#include <string_view>
#include <vector>

namespace zv::sql::dialect {

// Reads the statement `text` whose tokens are `tokens`. Throws zv::sql::Error.
std::unique_ptr<QueryAst> parseStatement(std::string_view text, std::vector<Token> tokens);

} // namespace zv::sql::dialect
