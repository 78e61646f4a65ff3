// The syntax tree of one statement of the dialect, as the parser
// (DialectParser.h) builds it and the emitter (DialectEmitter.h) writes it out
// for SQLite. It holds what was written, nothing resolved: names are as typed,
// literals are their text.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zv::sql::dialect {

// The deepest a statement may nest: parentheses, calls, subqueries and chains
// of operators each count. Every later stage recurses along the tree, so
// this bound is also what keeps them within the stack; SQLite itself reads
// no deeper than about this either.
constexpr int kMaxDepth = 100;

struct QueryAst;

struct Expr {
    enum Kind { Num, Str, Date, Bool, Null, Col, Param, Star, Unary, Binary, Call, Between, In, InSelect,
                Exists, Like, IsNull, Sub };
    Kind kind;
    int pos = 0;
    std::string text;     // literal text / column name / operator / function name / parameter name
    std::string qual;     // qualifier of a column or of alias.*
    bool negated = false; // NOT BETWEEN / NOT IN / NOT LIKE / IS NOT NULL
    bool distinct = false;
    std::vector<std::unique_ptr<Expr>> args;
    std::unique_ptr<QueryAst> sub;
    int height = 1;       // levels of this node and what it holds (at most kMaxDepth)
};
using ExprP = std::unique_ptr<Expr>;

struct SelectItem {
    ExprP expr;
    std::string alias;
};

struct TableRef {
    enum Join { First, Comma, Inner, Left, Right, Full, Cross };
    Join join = First;
    std::string name;
    std::string alias;
    std::unique_ptr<QueryAst> sub;
    ExprP on;
    int pos = 0;
};

// One SELECT of a statement (a UNION has several).
struct Core {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<TableRef> from;
    ExprP where;
    std::vector<ExprP> groupBy;
    ExprP having;
    int pos = 0;
};

struct OrderTerm {
    ExprP expr;
    bool desc = false;
};

struct QueryAst {
    std::vector<Core> cores;
    std::vector<bool> unionAll;   // between cores[i] and cores[i+1]
    std::vector<OrderTerm> order;
    long top = -1;
    int height = 1;       // as Expr::height
};

} // namespace zv::sql::dialect
