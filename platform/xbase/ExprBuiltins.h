// The table of built-in functions: name, argument count and types, result
// type, and the code that computes the result from evaluated arguments.
#pragma once

#include "ExprNode.h"

#include <string_view>
#include <vector>

namespace xb::expr {

// Computes `out` from the evaluated arguments. Arguments already have the
// types the entry's `kinds` ask for; unless the entry is null-aware none is Null.
using BuiltinFn = void (*)(Frame& f, const Val* args, int count, Val& out);
// Largest length of the character result when the arguments tell it; -1 otherwise.
using WidthFn = int (*)(const std::vector<NodePtr>& args);

struct Builtin {
    const char* name;
    int minArgs;
    int maxArgs;          // -1: any number
    // One letter per argument: C N D L for that type, S for C, N or D, * for
    // any. The last letter stands for every further argument.
    const char* kinds;
    // Result: C N D L, or '0' for the type of the first argument, '?' when
    // only evaluation tells.
    char result;
    BuiltinFn fn;
    WidthFn width;
    bool nullAware;       // sees Null arguments instead of giving Null for them
};

// The built-in function named `name` (upper case), or, when `abbreviated`,
// the first one whose name begins with it.
const Builtin* findBuiltin(std::string_view name, bool abbreviated);

// The text TRANSFORM() gives without a picture (also PADL and the like use it).
std::string_view defaultText(Frame& f, const Val& v);

} // namespace xb::expr
