// Function calls of the expression language: the built-in functions and the
// user functions registered in UserFunctions. A built-in name may be shortened
// to its first four letters or more, as xBase allows (SUBS for SUBSTR).
#pragma once

#include "ExprNode.h"

#include <string>
#include <vector>

namespace xb::expr {

// Builds the call. Throws Kind::NotFound for an unknown function, Kind::Syntax
// for a wrong number of arguments and Kind::Type for arguments whose type is
// known to be wrong. A built-in call whose arguments are all literals (such as
// CTOD("01.01.2000")) is computed once here and becomes a literal.
NodePtr makeCall(const std::string& name, std::vector<NodePtr> args, const Settings& settings);

} // namespace xb::expr
