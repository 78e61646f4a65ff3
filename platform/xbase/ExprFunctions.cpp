/*
 * Turns a function call written in an expression into a node that can be evaluated. IIF and IF get
 * their own node that evaluates only one branch. Otherwise an exact built-in name wins, then a
 * registered user function, then a built-in whose name begins with the given text. For built-ins,
 * makeCall checks the argument count and every argument type already known at compile time against
 * the entry's kind letters, and derives the result type and maximum width. It then tries to fold
 * the call into a literal by evaluating it once against a context with no record. CallNode repeats
 * the type check at evaluation for argument types that only show then.
 */
#include "ExprFunctions.h"

#include "Error.h"
#include "ExprBuiltins.h"
#include "ExprOperators.h"
#include "Expression.h"

#include <algorithm>
#include <deque>
#include <memory>

namespace xb::expr {

namespace {

using T = Value::Type;

// A letter other than C, N, D, L or S, such as '*', accepts every type.
bool kindAccepts(char kind, T t)
{
    switch (kind) {
    case 'C': return t == T::Char;
    case 'N': return t == T::Number;
    case 'D': return t == T::Date;
    case 'L': return t == T::Logical;
    case 'S': return t == T::Char || t == T::Number || t == T::Date;
    default: return true;
    }
}

const char* kindName(char kind)
{
    switch (kind) {
    case 'C': return "tekst";
    case 'N': return "tall";
    case 'D': return "dato";
    case 'L': return "logisk verdi";
    default: return "tekst, tall eller dato";
    }
}

[[noreturn]] void argumentError(const char* fn, int i, char kind, T got)
{
    typeError("argument " + std::to_string(i + 1) + " til " + fn + "() må være " + kindName(kind) +
              ", ikke " + typeName(got));
}

// The last letter covers every further argument. For example, with kinds "CN", argument index 3
// gets 'N'; an empty kinds string accepts anything.
char kindOf(const Builtin& b, int i)
{
    const size_t n = std::char_traits<char>::length(b.kinds);
    if (n == 0) return '*';
    return b.kinds[std::min(size_t(i), n - 1)];
}

class CallNode : public Node {
public:
    CallNode(const Builtin& b, std::vector<NodePtr> args) : b_(b), args_(std::move(args)) {}

    // Arguments are evaluated left to right. The first Null argument ends the call with a Null
    // result before the remaining arguments are evaluated, unless the entry is null-aware. Null
    // arguments skip the type check, so a null-aware function must handle them itself.
    void eval(Frame& f, Val& out) const override
    {
        const int n = int(args_.size());
        // Up to eight arguments live on the stack; only longer calls allocate an array.
        Val local[8];
        std::unique_ptr<Val[]> many;  // long INLIST() calls only
        Val* a = local;
        if (n > 8) {
            many = std::make_unique<Val[]>(size_t(n));
            a = many.get();
        }
        for (int i = 0; i < n; ++i) {
            args_[size_t(i)]->eval(f, a[i]);
            if (a[i].isNull()) {
                if (b_.nullAware) continue;
                out = Val::null();
                return;
            }
            const char kind = kindOf(b_, i);
            if (!kindAccepts(kind, a[i].type)) argumentError(b_.name, i, kind, a[i].type);
        }
        b_.fn(f, a, n, out);
    }

private:
    const Builtin& b_;
    std::vector<NodePtr> args_;
};

// IIF()/IF(): only the chosen branch is evaluated.
class IifNode : public Node {
public:
    // The node's type stays Null (decided at evaluation) unless both branches have the same known
    // type. maxWidth is set only when both widths are known; for example, widths 10 and 4 give 10.
    IifNode(NodePtr c, NodePtr a, NodePtr b) : c_(std::move(c)), a_(std::move(a)), b_(std::move(b))
    {
        if (a_->type == b_->type) type = a_->type;
        if (a_->maxWidth >= 0 && b_->maxWidth >= 0) maxWidth = std::max(a_->maxWidth, b_->maxWidth);
    }

    void eval(Frame& f, Val& out) const override
    {
        c_->eval(f, out);
        // A Null condition is accepted and selects the second branch, the same as false.
        if (out.type != T::Logical && !out.isNull()) argumentError("IIF", 0, 'L', out.type);
        (out.logical && !out.isNull() ? a_ : b_)->eval(f, out);
    }

private:
    NodePtr c_, a_, b_;
};

// A registered user function: arguments go over as Values in vectors kept per
// thread and nesting depth, so a call reuses their storage.
class UserCallNode : public Node {
public:
    UserCallNode(std::string name, UserFunction fn, std::vector<NodePtr> args)
        : name_(std::move(name)), fn_(std::move(fn)), args_(std::move(args)) {}

    void eval(Frame& f, Val& out) const override
    {
        // There is one vector per nesting depth because an argument may itself call a user
        // function. The guard below raises the depth before the arguments are evaluated, so an
        // inner call fills the next vector and leaves this one intact. A deque keeps `values`
        // valid when emplace_back adds a deeper vector.
        thread_local std::deque<std::vector<Value>> pool;
        thread_local size_t depth = 0;
        if (pool.size() <= depth) pool.emplace_back();
        std::vector<Value>& values = pool[depth];
        struct Depth {
            size_t& d;
            explicit Depth(size_t& x) : d(x) { ++d; }
            ~Depth() { --d; }
        } guard(depth);

        // Each Val's text is copied into the pooled Value's own string, so it does not depend on
        // the arena once the function runs.
        values.resize(args_.size());
        for (size_t i = 0; i < args_.size(); ++i) {
            Val v;
            args_[i]->eval(f, v);
            Value& dst = values[i];
            dst.type = v.type;
            dst.str.assign(v.str);
            dst.num = v.num;
            dst.julian = v.julian;
            dst.logical = v.logical;
            dst.width = v.width;
            dst.decimals = v.decimals;
        }
        const Value r = fn_(values, f.settings.codePage);
        out = Val{};
        out.type = r.type;
        out.num = r.num;
        out.julian = r.julian;
        out.logical = r.logical;
        out.width = r.width;
        out.decimals = r.decimals;
        // The returned Value is a local, so its text is copied into the arena before `out` views
        // it.
        if (r.type == T::Char) out.str = f.keep(r.str);
    }

private:
    std::string name_;
    UserFunction fn_;
    std::vector<NodePtr> args_;
};

// The message adapts to the limits. Min and max both 1 gives the singular "1 argument". Max -1
// with min 2 gives "minst 2 argumenter". Min 1 with max 3 gives "1 til 3 argumenter".
[[noreturn]] void countError(const std::string& name, int min, int max)
{
    std::string want = min == max ? std::to_string(min)
                       : max < 0  ? "minst " + std::to_string(min)
                                  : std::to_string(min) + " til " + std::to_string(max);
    throw Error(Error::Kind::Syntax, {}, {}, name + "() skal ha " + want + " argument" + (max == 1 && min == 1 ? "" : "er"));
}

} // namespace

namespace {

// The context constant arguments are computed in: no fields, no record.
class NoRecord : public RecordContext {
public:
    // The empty schema is a function-local static, so the returned reference outlives every call.
    const Schema& schema() const override
    {
        static const Schema none;
        return none;
    }
    Value fieldValue(int) const override { return {}; }
    uint32_t recno() const override { return 0; }
    bool deleted() const override { return false; }
};

// These names are never folded, even when their arguments are constant.
bool dependsOnRecordOrClock(const Builtin& b)
{
    const std::string_view n = b.name;
    return n == "DATE" || n == "DELETED" || n == "RECNO";
}

// The literal a call of constant arguments always gives; null when it is not
// constant or fails (the failure then shows when the expression is evaluated).
NodePtr folded(const Node& call, const std::vector<const Node*>& args, const Builtin& b, const Settings& settings)
{
    // A call with no arguments is never folded, so parameterless built-ins are evaluated on each
    // use.
    if (args.empty() || dependsOnRecordOrClock(b)) return nullptr;
    for (const Node* a : args) {
        if (!a->constantValue()) return nullptr;
    }
    NoRecord none;
    Arena arena;
    Frame frame{none, nullptr, arena, settings};
    Val v;
    // An error raised while folding is dropped. The same call then runs at evaluation and raises
    // it there, where Expression adds the expression text.
    try {
        call.eval(frame, v);
    } catch (const Error&) {
        return nullptr;
    }
    NodePtr literal = makeLiteral(v);
    // A literal made from Null would have type Null, so it takes over the call's derived type to
    // keep compile-time checks of enclosing nodes unchanged.
    if (v.isNull()) literal->type = call.type;
    return literal;
}

} // namespace

NodePtr makeCall(const std::string& name, std::vector<NodePtr> args, const Settings& settings)
{
    if (name == "IIF" || name == "IF") {
        if (args.size() != 3) countError(name, 3, 3);
        // Only a condition whose type is known and not logical is rejected here; an unknown type
        // is checked in IifNode::eval.
        if (args[0]->type != T::Null && args[0]->type != T::Logical) argumentError(name.c_str(), 0, 'L', args[0]->type);
        return std::make_unique<IifNode>(std::move(args[0]), std::move(args[1]), std::move(args[2]));
    }
    const Builtin* b = findBuiltin(name, false);
    if (!b) {
        if (const UserFunction* fn = UserFunctions::instance().find(name)) {
            return std::make_unique<UserCallNode>(name, *fn, std::move(args));
        }
        // Abbreviations are tried only after the user functions, so a user function named like a
        // prefix of a built-in is still reachable.
        b = findBuiltin(name, true);
    }
    if (!b) throw Error(Error::Kind::NotFound, {}, {}, "ukjent funksjon " + name + "()");

    const int n = int(args.size());
    if (n < b->minArgs || (b->maxArgs >= 0 && n > b->maxArgs)) countError(b->name, b->minArgs, b->maxArgs);
    for (int i = 0; i < n; ++i) {
        const T t = args[size_t(i)]->type;
        const char kind = kindOf(*b, i);
        // Arguments of unknown type (Null) pass here and are checked by CallNode::eval.
        if (t != T::Null && !kindAccepts(kind, t)) argumentError(b->name, i, kind, t);
    }
    T result = T::Null;
    switch (b->result) {
    case 'C': result = T::Char; break;
    case 'N': result = T::Number; break;
    case 'D': result = T::Date; break;
    case 'L': result = T::Logical; break;
    case '0': result = args[0]->type; break;
    // For '?', the result type is known only if every argument has the same compile-time type.
    // Otherwise it stays Null, or with no arguments it also stays Null.
    default:
        if (n > 0 && std::all_of(args.begin(), args.end(), [&](const NodePtr& a) { return a->type == args[0]->type; })) {
            result = args[0]->type;
        }
        break;
    }
    // The width function runs only for a character or undetermined result; otherwise maxWidth is
    // -1.
    const int width = b->width && (result == T::Char || result == T::Null) ? b->width(args) : -1;
    // Raw pointers are collected before the arguments move into the node. They stay valid because
    // the node owns the same objects.
    std::vector<const Node*> argNodes;
    for (const NodePtr& a : args) argNodes.push_back(a.get());
    auto node = std::make_unique<CallNode>(*b, std::move(args));
    node->type = result;
    node->maxWidth = width;
    if (NodePtr literal = folded(*node, argNodes, *b, settings)) return literal;
    return node;
}

} // namespace xb::expr
