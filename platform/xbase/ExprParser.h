// Reads expression text into a node tree against a schema. Operator
// precedence, lowest first: OR; AND; NOT and !; the comparisons
// = == <> # != < <= > >= $; + and -; * / and %; unary sign; ^ and **.
// Operators of one level group from the left. NOT standing as the operand of a
// comparison or sum applies to that operand only (AKTIV = !LEST).
#pragma once

#include "ExprNode.h"

#include <string>
#include <string_view>
#include <vector>

namespace xb::expr {

struct Parsed {
    NodePtr root;
    std::vector<std::string> fieldNames;  // upper case, in order of first use
};

// Throws xb::Error: Syntax (naming the character where reading stopped),
// NotFound for an unknown field or function, Type for operands that do not mix.
Parsed parse(std::string_view text, const Schema& schema, const Settings& settings);

} // namespace xb::expr
