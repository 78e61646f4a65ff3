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
// known to be wrong.
NodePtr makeCall(const std::string& name, std::vector<NodePtr> args);

} // namespace xb::expr
