// Nodes for literals, field reads and the operators of the expression language.
// The factories check operand types known at compile time and raise
// Kind::Type for a mix the language does not allow; operands whose type only
// evaluation tells are checked while evaluating.
#pragma once

#include "ExprLexer.h"
#include "ExprNode.h"

#include <string>

namespace xb::expr {

NodePtr makeLiteral(const Val& v);             // text of a Char value is copied into the node
NodePtr makeField(const Field& field, int index);
NodePtr makeNegate(NodePtr operand);           // unary minus (unary plus is no node)
NodePtr makeNot(NodePtr operand);
NodePtr makeAnd(NodePtr left, NodePtr right);
NodePtr makeOr(NodePtr left, NodePtr right);
// + - * / % ^ and the comparisons = == <> < <= > >= $.
NodePtr makeBinary(Tok op, NodePtr left, NodePtr right, const Settings& settings);

} // namespace xb::expr
