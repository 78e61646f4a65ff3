/*
 * Compiles expression text into a Program that is never changed after compile and is shared
 * between copies, then evaluates it on records. compile parses the text and runs the tree once on
 * a record of blank fields to fix the result type and the key width. evaluate, test and key all go
 * through run(), which evaluates in the thread's arena, rewinds the arena afterwards and wraps
 * errors with the expression text. An Expression without a Program, whether default-constructed or
 * moved-from, reports empty, and its evaluating methods throw Invalid.
 */
#include "Expression.h"

#include "Error.h"
#include "ExprNode.h"
#include "ExprParser.h"
#include "ExprText.h"
#include "Key.h"

#include <algorithm>
#include <cstring>

namespace xb {

using expr::Arena;
using expr::Frame;
using expr::Val;

namespace {

// The record every field of which is blank: what width() and resultType()
// evaluate on.
class BlankRecord : public RecordContext {
public:
    explicit BlankRecord(const Schema& s) : schema_(s) {}
    const Schema& schema() const override { return schema_; }
    uint32_t recno() const override { return 0; }
    bool deleted() const override { return false; }
    // Blank per field type: Char fields give width spaces, so a Char result has its field width;
    // numeric types give zero with the field's width and decimals; date types give the empty date,
    // logical false, memo types empty text, and unknown types a null Value.
    Value fieldValue(int index) const override
    {
        const Field& f = schema_.fields[size_t(index)];
        switch (f.type) {
        case 'C': return Value::chars(std::string(f.width, ' '));
        case 'N': case 'F': case 'I': case 'B': case 'Y': return Value::number(0, f.width, f.decimals);
        case 'D': case 'T': return Value::date(kEmptyDate);
        case 'L': return Value::boolean(false);
        case 'M': case 'G': case 'W': return Value::chars({});
        default: return {};
        }
    }

private:
    const Schema& schema_;
};

struct Program {
    std::string text;
    expr::Settings settings;
    expr::NodePtr root;
    std::vector<std::string> fieldNames;
    Value::Type resultType = Value::Type::Null;
    int width = 0;
};

std::string operationFor(const std::string& text) { return "Uttrykket \"" + text + "\""; }

// Evaluates the program on `rec`; `use` sees the value while the arena still
// holds its text.
template <class Use>
auto run(const Program& p, const RecordContext& rec, Use&& use)
{
    Arena& arena = Arena::local();
    const Arena::Mark mark = arena.mark();
    struct Release {
        Arena& a;
        Arena::Mark m;
        // The destructor rewinds the arena on every exit, including a throw. When the arena was
        // empty at the mark, it also calls shrink(1 << 20).
        ~Release()
        {
            a.release(m);
            if (m.block == 0 && m.used == 0) a.shrink(1 << 20);
        }
    } release{arena, mark};
    Frame frame{rec, rec.recordBytes(), arena, p.settings};
    Val v;
    try {
        p.root->eval(frame, v);
    } catch (const Error& e) {
        // Errors that already name an operation pass through; the rest get this expression's text.
        if (!e.operation().empty()) throw;
        throw Error(e.kind(), {}, operationFor(p.text), e.detail());
    }
    // use runs before the arena is rewound, so it must take all it needs from v there.
    return use(v);
}

Value toValue(const Val& v)
{
    Value r;
    r.type = v.type;
    r.str.assign(v.str);
    r.num = v.num;
    r.julian = v.julian;
    r.logical = v.logical;
    r.width = v.width;
    r.decimals = v.decimals;
    return r;
}

void encodeKey(const Program& p, const Val& v, std::string& out)
{
    // A null result is keyed as a blank of the compiled type: spaces, 0, the empty date or false;
    // a compiled type of Null gives an empty key.
    Value::Type t = v.isNull() ? p.resultType : v.type;
    switch (t) {
    case Value::Type::Char: {
        const size_t w = size_t(p.width);
        // Char keys are cut or padded to the key width; "AB" with width 5 becomes "AB   ".
        out.assign(v.str.substr(0, w));
        out.resize(w, ' ');
        return;
    }
    case Value::Type::Number: out = numberKey(v.isNull() ? 0 : v.num); return;
    case Value::Type::Date: out = dateKey(v.isNull() ? kEmptyDate : v.julian); return;
    case Value::Type::Logical: out = logicalKey(!v.isNull() && v.logical); return;
    case Value::Type::Null: out.clear(); return;
    }
}

} // namespace

struct Expression::Impl {
    std::shared_ptr<const Program> program;
};

Expression::Expression() : d_(std::make_unique<Impl>()) {}
Expression::~Expression() = default;
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;
// A copy shares the source's Program; copying a moved-from Expression gives one without a Program.
Expression::Expression(const Expression& o) : d_(std::make_unique<Impl>(o.d_ ? *o.d_ : Impl{})) {}
Expression& Expression::operator=(const Expression& o)
{
    if (this != &o) d_ = std::make_unique<Impl>(o.d_ ? *o.d_ : Impl{});
    return *this;
}

Expression Expression::compile(std::string_view text, const Schema& schema, const Environment& env)
{
    auto p = std::make_shared<Program>();
    p->text = std::string(text);
    p->settings.exact = env.exact;
    p->settings.today = env.today;
    p->settings.codePage = schema.codePage;
    p->settings.centuryStart = env.centuryStart;
    // With no century start given, it is ten years before today, taken from env.today or else from
    // the system clock.
    if (!p->settings.centuryStart) {
        int y, m, d;
        ymdFromJulian(env.today ? env.today : expr::systemToday(), y, m, d);
        p->settings.centuryStart = y - 10;
    }
    // Text of only blanks and line breaks is rejected before parsing.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        throw Error(Error::Kind::Syntax, {}, operationFor(p->text), "uttrykket er tomt");
    }
    expr::Parsed parsed = expr::parse(text, schema, p->settings);
    p->root = std::move(parsed.root);
    p->fieldNames = std::move(parsed.fieldNames);

    // Type and width come from a blank record. A value error there (a division
    // by a blank field) leaves what the tree knows before evaluation.
    p->resultType = p->root->type;
    int blankWidth = -1;
    try {
        BlankRecord blank(schema);
        run(*p, blank, [&](const Val& v) {
            if (!v.isNull()) p->resultType = v.type;
            if (v.type == Value::Type::Char) blankWidth = int(v.str.size());
            return 0;
        });
    } catch (const Error& e) {
        // Only Invalid errors, value errors such as a division by a blank field, are absorbed
        // here; syntax, type and lookup errors still fail the compile.
        if (e.kind() != Error::Kind::Invalid) throw;
    }
    switch (p->resultType) {
    // A Char key is as wide as the larger of the blank result's length and the tree's maxWidth;
    // number and date keys are 8 bytes, and logical keys 1.
    case Value::Type::Char: p->width = std::max({blankWidth, p->root->maxWidth, 0}); break;
    case Value::Type::Number: case Value::Type::Date: p->width = 8; break;
    case Value::Type::Logical: p->width = 1; break;
    case Value::Type::Null: p->width = 0; break;
    }

    Expression e;
    e.d_->program = std::move(p);
    return e;
}

bool Expression::isValid(std::string_view text, const Schema& schema, std::string* why)
{
    try {
        // Uses compile's default environment and reports the failure text through why when it is
        // given.
        compile(text, schema);
        return true;
    } catch (const Error& e) {
        if (why) *why = e.what();
        return false;
    }
}

namespace {

const Program& programOf(const std::shared_ptr<const Program>& p)
{
    if (!p) throw Error(Error::Kind::Invalid, {}, "Uttrykket", "uttrykket er tomt");
    return *p;
}

} // namespace

const std::string& Expression::text() const
{
    // A static empty string, so the returned reference is valid even without a Program.
    static const std::string none;
    return d_ && d_->program ? d_->program->text : none;
}

bool Expression::empty() const { return !d_ || !d_->program; }

Value Expression::evaluate(const RecordContext& rec) const
{
    const Program& p = programOf(d_ ? d_->program : nullptr);
    return run(p, rec, [](const Val& v) { return toValue(v); });
}

bool Expression::test(const RecordContext& rec) const
{
    const Program& p = programOf(d_ ? d_->program : nullptr);
    return run(p, rec, [&](const Val& v) {
        // Logical gives its value and null gives false; any other type is a Type error.
        if (v.type == Value::Type::Logical) return v.logical;
        if (v.isNull()) return false;
        throw Error(Error::Kind::Type, {}, operationFor(p.text),
                    std::string("gir ") + expr::typeName(v.type) + ", ikke en logisk verdi");
    });
}

Value::Type Expression::resultType() const { return d_ && d_->program ? d_->program->resultType : Value::Type::Null; }

int Expression::width() const { return d_ && d_->program ? d_->program->width : 0; }

void Expression::key(const RecordContext& rec, std::string& out) const
{
    const Program& p = programOf(d_ ? d_->program : nullptr);
    run(p, rec, [&](const Val& v) {
        // A non-null value must match the compiled type, so every key of one expression is encoded
        // the same way.
        if (!v.isNull() && p.resultType != Value::Type::Null && v.type != p.resultType) {
            throw Error(Error::Kind::Type, {}, operationFor(p.text),
                        std::string("gir ") + expr::typeName(v.type) + " der nøkkelen er " +
                            expr::typeName(p.resultType));
        }
        encodeKey(p, v, out);
        return 0;
    });
}

std::string Expression::key(const RecordContext& rec) const
{
    std::string out;
    key(rec, out);
    return out;
}

std::string Expression::keyOf(const Value& v) const
{
    const Program& p = programOf(d_ ? d_->program : nullptr);
    if (v.type != p.resultType) {
        throw Error(Error::Kind::Type, {}, operationFor(p.text),
                    std::string("søkeverdien er ") + expr::typeName(v.type) + ", nøkkelen er " +
                        expr::typeName(p.resultType));
    }
    switch (v.type) {
    // The search value is cut to the key width but not padded, so a shorter value gives a shorter
    // key than encodeKey would.
    case Value::Type::Char: return v.str.substr(0, size_t(p.width));
    case Value::Type::Number: return numberKey(v.num);
    case Value::Type::Date: return dateKey(v.julian);
    case Value::Type::Logical: return logicalKey(v.logical);
    case Value::Type::Null: break;
    }
    return {};
}

std::vector<std::string> Expression::fieldNames() const
{
    return d_ && d_->program ? d_->program->fieldNames : std::vector<std::string>{};
}

std::string quoteLiteral(std::string_view bytes)
{
    // Picks the first delimiter whose closing character is absent from the bytes: "", then '',
    // then []. Only the closing character is checked, so [...] may hold '['.
    const bool control = std::any_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) < 0x20; });
    if (!control) {
        for (const char* q : {"\"\"", "''", "[]"}) {
            // [ ... ] may hold '[' but not ']'
            if (bytes.find(q[1]) == std::string_view::npos) return q[0] + std::string(bytes) + q[1];
        }
    }
    // All three closing characters occur, or control characters (which would
    // break a filter kept on one line): double-quoted runs joined by CHR().
    std::string out, run;
    auto flush = [&] {
        if (run.empty()) return;
        if (!out.empty()) out += '+';
        out += '"' + run + '"';
        run.clear();
    };
    for (char c : bytes) {
        // Each " and each control byte becomes CHR(n) between quoted runs, so a"b gives
        // "a"+CHR(34)+"b".
        if (c == '"' || uint8_t(c) < 0x20) {
            flush();
            if (!out.empty()) out += '+';
            out += "CHR(" + std::to_string(int(uint8_t(c))) + ")";
        } else {
            run += c;
        }
    }
    flush();
    return out;
}

} // namespace xb
