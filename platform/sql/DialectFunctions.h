// The functions of the dialect: one row per function with the number of
// arguments it takes and the SQLite form it is written as (with the type and
// width of its result). Names may be cut to four letters or more, as xBase
// allows, as long as only one function begins so.
#pragma once

#include "DialectEmitter.h"

#include <string>
#include <string_view>
#include <vector>

namespace zv::sql::dialect {

// A call being written: the call as read and its arguments as written out.
struct CallSite {
    std::string_view text;        // the statement, for errors
    const Expr& call;
    const std::vector<Typed>& args;
    bool aggregate;               // the call or one of its arguments aggregates

    int count() const { return int(args.size()); }
    // The arguments from `from` on, separated by commas.
    std::string list(size_t from = 0) const;
    // Argument `i` when it is an integer literal; `fallback` otherwise.
    long constant(int i, long fallback) const;
    // A value of the call's own with the given SQL and description (bounded).
    Typed result(std::string sql, ColumnType type, long width, long decimals = 0) const;
    // `sqlName(all arguments)`.
    Typed apply(const char* sqlName, ColumnType type, long width, long decimals = 0) const;
    [[noreturn]] void fail(int pos, const std::string& what) const;
};

struct SqlFunction {
    enum class Aggregate { No, Yes, WithOneArgument };
    const char* name;
    int minArgs;
    int maxArgs;                  // -1: any number
    Aggregate aggregate;
    Typed (*write)(const CallSite& site);

    bool aggregates(int argumentCount) const
    {
        return aggregate == Aggregate::Yes || (aggregate == Aggregate::WithOneArgument && argumentCount == 1);
    }
};

// The function `call` names, by its whole name or a cut one. Throws
// zv::sql::Error for a name that is unknown or that several functions begin with.
const SqlFunction& findFunction(std::string_view text, const Expr& call);

} // namespace zv::sql::dialect
