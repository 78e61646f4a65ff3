/*
 * Implements the expression nodes for literals, fields, unary and binary operators, and the value
 * comparison they share. Each make function checks the operand types already known at compile
 * time, raises Kind::Type early on a mismatch, and sets the node's type and maxWidth. The eval
 * methods repeat the check for operands whose type only shows at evaluation. Null passes through
 * arithmetic and comparisons. AND and OR use three-valued logic and skip their right side when the
 * left decides. Texts the operators build go into the frame's arena.
 */
#include "ExprOperators.h"

#include "Error.h"
#include "ExprText.h"
#include "FieldCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace xb::expr {

using T = Value::Type;

const char* typeName(Value::Type t)
{
    switch (t) {
    case T::Char: return "tekst";
    case T::Number: return "tall";
    case T::Date: return "dato";
    case T::Logical: return "logisk verdi";
    case T::Null: break;
    }
    return "NULL";
}

void typeError(const std::string& detail) { throw Error(Error::Kind::Type, {}, {}, detail); }
void valueError(const std::string& detail) { throw Error(Error::Kind::Invalid, {}, {}, detail); }

namespace {

// Blank-padded comparison in byte order.
int compareChars(std::string_view l, std::string_view r, CompareRule rule)
{
    // Identical compares the bytes with no blank padding, so "AB " and "AB" differ.
    if (rule == CompareRule::Identical) {
        const int c = l.compare(r);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // With SET EXACT off, "ABC" compared with "AB" is first cut to "AB" and counts as equal. The
    // reverse, "AB" against "ABC", is not cut and ends up less.
    if (rule == CompareRule::SetExactOff && l.size() > r.size()) l = l.substr(0, r.size());
    const size_t n = std::min(l.size(), r.size());
    const int c = n ? std::memcmp(l.data(), r.data(), n) : 0;
    if (c) return c < 0 ? -1 : 1;
    // The longer text is compared against blanks. In "AB " against "AB" the extra blank gives 0,
    // while in "ABC" against "AB" the 'C' sorts above the blank and gives 1. The loop for the
    // right side reverses the sign.
    for (size_t i = n; i < l.size(); ++i) {
        if (l[i] != ' ') return uint8_t(l[i]) < uint8_t(' ') ? -1 : 1;
    }
    for (size_t i = n; i < r.size(); ++i) {
        if (r[i] != ' ') return uint8_t(r[i]) < uint8_t(' ') ? 1 : -1;
    }
    return 0;
}

template <class X>
int order(X a, X b) { return a < b ? -1 : b < a ? 1 : 0; }

} // namespace

int compareVals(const Val& a, const Val& b, CompareRule rule)
{
    // Null sorts first: Null against a value gives -1, and two Nulls give 0. This check comes
    // before the type check, so Null never raises a type error.
    if (a.isNull() || b.isNull()) return order(a.isNull() ? 0 : 1, b.isNull() ? 0 : 1);
    if (a.type != b.type) {
        typeError(std::string("kan ikke sammenligne ") + typeName(a.type) + " med " + typeName(b.type));
    }
    switch (a.type) {
    case T::Char: return compareChars(a.str, b.str, rule);
    case T::Number: return order(a.num, b.num);
    case T::Date: return order(a.julian, b.julian);
    case T::Logical: return order(int(a.logical), int(b.logical));
    case T::Null: break;
    }
    return 0;
}

namespace {

class LiteralNode : public Node {
public:
    explicit LiteralNode(const Val& v) : value_(v)
    {
        // The literal copies its text into its own string and points value_ at it, so the tree's
        // literals stay valid however long the tree lives.
        if (v.type == T::Char) {
            text_ = std::string(v.str);
            value_.str = text_;
            maxWidth = int(text_.size());
        }
        type = v.type;
    }
    void eval(Frame&, Val& out) const override { out = value_; }
    const Val* constantValue() const override { return &value_; }

private:
    std::string text_;
    Val value_;
};

// A field read from the record's bytes when the context offers them, else
// through the context's decoded value.
class FieldNode : public Node {
public:
    FieldNode(const Field& f, int index)
        : field_(f), index_(index), offset_(f.offset), width_(f.width), decimals_(f.decimals), kind_(f.type)
    {
        // When this flag bit is set, raw_ stays false, and the field is always read through the
        // context's decoded value.
        const bool nullable = (f.flags & 0x02) != 0;
        switch (f.type) {
        case 'C': type = T::Char; maxWidth = f.width; break;
        case 'N': case 'F': case 'I': case 'B': case 'Y': type = T::Number; break;
        case 'D': case 'T': type = T::Date; break;
        case 'L': type = T::Logical; break;
        case 'M': case 'G': case 'W': type = T::Char; break;
        default: type = T::Null; break;
        }
        raw_ = !nullable && (f.type == 'C' || f.type == 'N' || f.type == 'F' || f.type == 'D' ||
                             f.type == 'L' || f.type == 'I' || f.type == 'B' || f.type == 'Y' || f.type == 'T');
    }

    void eval(Frame& f, Val& out) const override
    {
        // Bytes are decoded directly only when the record is long enough to hold the whole field.
        // A shorter or absent raw record falls back to fieldValue.
        if (raw_ && f.raw && f.raw->size() >= size_t(offset_) + width_) {
            fromBytes(f.raw->data() + offset_, out);
            return;
        }
        const Value v = f.rec.fieldValue(index_);
        out = Val{};
        out.type = v.type;
        switch (v.type) {
        // The decoded Value is a local, so its text is copied into the arena.
        case T::Char: out.str = f.keep(v.str); break;
        case T::Number:
            out.num = v.num;
            // A number whose Value carries width 0 takes the field's own width and decimals.
            out.width = v.width ? v.width : width_;
            out.decimals = v.width ? v.decimals : decimals_;
            break;
        case T::Date: out.julian = v.julian; break;
        case T::Logical: out.logical = v.logical; break;
        case T::Null: break;
        }
    }

private:
    void fromBytes(const char* p, Val& out) const
    {
        if (kind_ == 'C') {
            // The text views the record's bytes directly, including trailing blanks, for the
            // field's full width.
            out = Val::chars(std::string_view(p, width_));
            return;
        }
        if (kind_ == 'D') {   // as decodeField() reads it, without a Value
            out = Val{};
            out.type = T::Date;
            out.julian = julianFromDigits(std::string_view(p, width_));
            return;
        }
        // Numbers, dates and logicals decode as the table decodes them; their
        // Values hold no text, so nothing is allocated.
        const Value v = decodeField(field_, std::string_view(p, width_));
        out = Val{};
        out.type = v.type;
        out.num = v.num;
        out.width = v.width;
        out.decimals = v.decimals;
        out.julian = v.julian;
        out.logical = v.logical;
    }

    Field field_;
    int index_;
    uint32_t offset_;
    uint16_t width_;
    uint8_t decimals_;
    char kind_;
    bool raw_ = false;
};

class NegateNode : public Node {
public:
    explicit NegateNode(NodePtr a) : a_(std::move(a)) { type = T::Number; }
    void eval(Frame& f, Val& out) const override
    {
        a_->eval(f, out);
        // A Null operand passes through as Null.
        if (out.isNull()) return;
        if (out.type != T::Number) typeError(std::string("kan ikke sette minus foran ") + typeName(out.type));
        out.num = -out.num;
    }

private:
    NodePtr a_;
};

void requireLogical(const Val& v, const char* op)
{
    if (v.type != T::Logical && !v.isNull()) {
        typeError(std::string(op) + " krever logiske verdier, ikke " + typeName(v.type));
    }
}

class NotNode : public Node {
public:
    explicit NotNode(NodePtr a) : a_(std::move(a)) { type = T::Logical; }
    void eval(Frame& f, Val& out) const override
    {
        a_->eval(f, out);
        requireLogical(out, "NOT");
        out.logical = !out.logical;
    }

private:
    NodePtr a_;
};

// .AND. and .OR. evaluate their right side only when the left does not decide.
template <bool IsAnd>
class JunctionNode : public Node {
public:
    JunctionNode(NodePtr a, NodePtr b) : a_(std::move(a)), b_(std::move(b)) { type = T::Logical; }
    void eval(Frame& f, Val& out) const override
    {
        const char* name = IsAnd ? "AND" : "OR";
        a_->eval(f, out);
        requireLogical(out, name);
        // The right side is skipped when the left decides: false AND x is false, and true OR x is
        // true.
        if (!out.isNull() && out.logical != IsAnd) return;  // false AND x, true OR x
        Val r;
        b_->eval(f, r);
        requireLogical(r, name);
        // For AND, a Null right side gives Null, and a Null left side gives false only when the
        // right is false, otherwise it stays Null; OR is the mirror image. For example, Null AND
        // false gives false, while true AND Null gives Null.
        if (r.isNull()) {
            out = Val::null();
        } else if (out.isNull()) {
            if (r.logical != IsAnd) out = r;  // null AND false = false, null OR true = true
        } else {
            out = r;
        }
    }

private:
    NodePtr a_, b_;
};

[[noreturn]] void mixError(Tok op, T a, T b)
{
    const char* name = "+";
    switch (op) {
    case Tok::Minus: name = "-"; break;
    case Tok::Star: name = "*"; break;
    case Tok::Slash: name = "/"; break;
    case Tok::Percent: name = "%"; break;
    case Tok::Power: name = "^"; break;
    case Tok::Dollar: name = "$"; break;
    default: break;
    }
    typeError(std::string("operatoren ") + name + " kan ikke brukes på " + typeName(a) + " og " + typeName(b));
}

// The result type of an arithmetic operator; Null when the types do not mix.
T arithmeticType(Tok op, T a, T b)
{
    if (op == Tok::Plus) {
        if (a == T::Number && b == T::Number) return T::Number;
        if (a == T::Char && b == T::Char) return T::Char;
        if ((a == T::Date && b == T::Number) || (a == T::Number && b == T::Date)) return T::Date;
        return T::Null;
    }
    if (op == Tok::Minus) {
        if (a == T::Number && b == T::Number) return T::Number;
        if (a == T::Char && b == T::Char) return T::Char;
        if (a == T::Date && b == T::Number) return T::Date;
        if (a == T::Date && b == T::Date) return T::Number;
        return T::Null;
    }
    return a == T::Number && b == T::Number ? T::Number : T::Null;
}

double modulo(double a, double b)
{
    if (b == 0) valueError("divisjon med null");
    const double r = std::fmod(a, b);
    // The result takes the sign of the divisor. For example, modulo(-7, 3) has fmod -1; the signs
    // differ, so it gives 2. Likewise modulo(7, -3) gives -2.
    return (r != 0 && ((r < 0) != (b < 0))) ? r + b : r;
}

// A date moved by whole days; the empty date stays empty.
int32_t addDays(int32_t julian, double days)
{
    if (julian == kEmptyDate) return kEmptyDate;
    static const double first = julianFromYmd(1, 1, 1), last = julianFromYmd(9999, 12, 31);
    // Fractional days are truncated toward zero, so 1.9 moves one day and -1.9 moves one day back.
    // The negated range test also rejects a NaN result.
    const double moved = double(julian) + std::trunc(days);
    if (!(moved >= first && moved <= last)) valueError("datoen blir utenfor år 1 til 9999");
    return int32_t(moved);
}

class ArithmeticNode : public Node {
public:
    ArithmeticNode(Tok op, NodePtr a, NodePtr b) : op_(op), a_(std::move(a)), b_(std::move(b)) {}

    void eval(Frame& f, Val& out) const override
    {
        Val r;
        // Both sides are evaluated before the Null test, so an error in the right side is raised
        // even when the left is Null.
        a_->eval(f, out);
        b_->eval(f, r);
        if (out.isNull() || r.isNull()) {
            out = Val::null();
            return;
        }
        const T t = arithmeticType(op_, out.type, r.type);
        if (t == T::Null) mixError(op_, out.type, r.type);
        // Once arithmeticType has accepted the pair, a Char left side means both are Char.
        if (out.type == T::Char) {
            joinChars(f, out, r);
            return;
        }
        // Date plus number works in either order. Date minus number subtracts, so a date minus 3
        // moves back three days.
        if (t == T::Date) {
            out = out.type == T::Date ? Val::date(addDays(out.julian, op_ == Tok::Minus ? -r.num : r.num))
                                      : Val::date(addDays(r.julian, out.num));
            return;
        }
        // Only date minus date is left here, and it gives the number of days between them.
        if (out.type == T::Date) {  // date - date
            out = Val::number(double(out.julian) - double(r.julian));
            return;
        }
        out = Val::number(compute(out.num, r.num));
    }

private:
    double compute(double a, double b) const
    {
        switch (op_) {
        case Tok::Plus: return a + b;
        case Tok::Minus: return a - b;
        case Tok::Star: return a * b;
        case Tok::Slash:
            if (b == 0) valueError("divisjon med null");
            return a / b;
        case Tok::Percent: return modulo(a, b);
        case Tok::Power: return std::pow(a, b);
        default: return 0;
        }
    }

    // '+' joins; '-' joins and moves the left side's trailing blanks to the end.
    void joinChars(Frame& f, Val& out, const Val& r) const
    {
        std::string_view l = out.str;
        size_t trailing = 0;
        // With '-', "AB  " - "CD" gives "ABCD  ": the left side's trailing blanks are removed and
        // appended after the right side, so the length is kept.
        if (op_ == Tok::Minus) {
            while (trailing < l.size() && l[l.size() - 1 - trailing] == ' ') ++trailing;
            l = l.substr(0, l.size() - trailing);
        }
        const size_t n = l.size() + r.str.size() + trailing;
        // Two empty texts give an empty view without touching the arena.
        if (n == 0) {
            out.str = {};
            return;
        }
        char* p = f.allocate(n);
        std::copy(l.begin(), l.end(), p);
        std::copy(r.str.begin(), r.str.end(), p + l.size());
        std::fill_n(p + l.size() + r.str.size(), trailing, ' ');
        out.str = std::string_view(p, n);
    }

    Tok op_;
    NodePtr a_, b_;
};

class CompareNode : public Node {
public:
    // The text rule is fixed when the node is built: '==' always compares identical bytes, and the
    // other operators follow SET EXACT as compiled.
    CompareNode(Tok op, NodePtr a, NodePtr b, bool exact)
        : op_(op), rule_(op == Tok::EqEq ? CompareRule::Identical
                         : exact       ? CompareRule::SetExactOn
                                       : CompareRule::SetExactOff),
          a_(std::move(a)), b_(std::move(b))
    {
        type = T::Logical;
    }

    void eval(Frame& f, Val& out) const override
    {
        Val r;
        a_->eval(f, out);
        b_->eval(f, r);
        if (out.isNull() || r.isNull()) {
            out = Val::null();
            return;
        }
        if (op_ == Tok::Dollar) {
            if (out.type != T::Char || r.type != T::Char) mixError(op_, out.type, r.type);
            // The '$' operator tests whether the left text occurs in the right; an empty left text
            // gives false.
            out = Val::boolean(!out.str.empty() && r.str.find(out.str) != std::string_view::npos);
            return;
        }
        const int c = compareVals(out, r, rule_);
        bool b = false;
        switch (op_) {
        case Tok::Eq: case Tok::EqEq: b = c == 0; break;
        case Tok::Ne: b = c != 0; break;
        case Tok::Lt: b = c < 0; break;
        case Tok::Le: b = c <= 0; break;
        case Tok::Gt: b = c > 0; break;
        case Tok::Ge: b = c >= 0; break;
        default: break;
        }
        out = Val::boolean(b);
    }

private:
    Tok op_;
    CompareRule rule_;
    NodePtr a_, b_;
};

bool known(T t) { return t != T::Null; }

} // namespace

NodePtr makeLiteral(const Val& v) { return std::make_unique<LiteralNode>(v); }

NodePtr makeField(const Field& field, int index) { return std::make_unique<FieldNode>(field, index); }

NodePtr makeNegate(NodePtr operand)
{
    if (known(operand->type) && operand->type != T::Number) {
        typeError(std::string("kan ikke sette minus foran ") + typeName(operand->type));
    }
    return std::make_unique<NegateNode>(std::move(operand));
}

NodePtr makeNot(NodePtr operand)
{
    if (known(operand->type) && operand->type != T::Logical) {
        typeError(std::string("NOT krever en logisk verdi, ikke ") + typeName(operand->type));
    }
    return std::make_unique<NotNode>(std::move(operand));
}

namespace {

void checkJunction(const Node& a, const Node& b, const char* name)
{
    for (const Node* n : {&a, &b}) {
        if (known(n->type) && n->type != T::Logical) {
            typeError(std::string(name) + " krever logiske verdier, ikke " + typeName(n->type));
        }
    }
}

} // namespace

NodePtr makeAnd(NodePtr left, NodePtr right)
{
    checkJunction(*left, *right, "AND");
    return std::make_unique<JunctionNode<true>>(std::move(left), std::move(right));
}

NodePtr makeOr(NodePtr left, NodePtr right)
{
    checkJunction(*left, *right, "OR");
    return std::make_unique<JunctionNode<false>>(std::move(left), std::move(right));
}

NodePtr makeBinary(Tok op, NodePtr left, NodePtr right, const Settings& settings)
{
    const T a = left->type, b = right->type;
    switch (op) {
    case Tok::Plus: case Tok::Minus: case Tok::Star: case Tok::Slash: case Tok::Percent: case Tok::Power: {
        T result = T::Null;
        // With both types known, a mix such as date times number is rejected at once. With one
        // side unknown, *, /, %, ^ still give a number, and + or - with a Char side gives Char.
        // Anything else stays Null until evaluation.
        if (known(a) && known(b)) {
            result = arithmeticType(op, a, b);
            if (result == T::Null) mixError(op, a, b);
        } else if (op != Tok::Plus && op != Tok::Minus) {
            result = T::Number;
        } else if (a == T::Char || b == T::Char) {
            result = T::Char;
        }
        // The width of a joined text is the sum of both widths. For example, a 10-wide character
        // field plus the literal "AB" gives 12; '-' keeps the same total.
        const int width = result == T::Char && left->maxWidth >= 0 && right->maxWidth >= 0
                              ? left->maxWidth + right->maxWidth : -1;
        auto node = std::make_unique<ArithmeticNode>(op, std::move(left), std::move(right));
        node->type = result;
        node->maxWidth = width;
        return node;
    }
    case Tok::Dollar:
        if ((known(a) && a != T::Char) || (known(b) && b != T::Char)) mixError(op, a, b);
        return std::make_unique<CompareNode>(op, std::move(left), std::move(right), settings.exact);
    default:
        // Comparisons only check that two known types agree; unknown types are checked by
        // compareVals at evaluation.
        if (known(a) && known(b) && a != b) {
            typeError(std::string("kan ikke sammenligne ") + typeName(a) + " med " + typeName(b));
        }
        return std::make_unique<CompareNode>(op, std::move(left), std::move(right), settings.exact);
    }
}

} // namespace xb::expr
