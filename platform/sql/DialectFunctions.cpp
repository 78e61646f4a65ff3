/*
 * Turns each dialect function call into SQLite text, with a type, width and decimals for its
 * result. findFunction picks a row of the static table by its exact name, or by a cut name of four
 * letters or more that only one row begins with. The emitter then calls that row's write function
 * with a CallSite holding the call as read and its arguments already written out. Most writers
 * finish through CallSite::result or apply, which clamp and bound the description and carry the
 * site's aggregate flag into the value.
 */
#include "DialectFunctions.h"

#include "DialectLexer.h"
#include "Functions.h"
#include "xbase/ExprText.h"

#include <algorithm>

namespace zv::sql::dialect {

// Joins the written SQL of the arguments from `from` on with ", ", so list(1) over a, b, c gives
// "b, c"; a `from` at or past the end gives an empty string.
std::string CallSite::list(size_t from) const
{
    std::string s;
    for (size_t i = from; i < args.size(); ++i) s += (i > from ? ", " : "") + args[i].sql;
    return s;
}

// Reads the call's parsed argument rather than its written SQL, so only a literal integer counts.
// The bound check runs before constInt, so an index past the last argument also gives `fallback`.
long CallSite::constant(int i, long fallback) const
{
    long v;
    return i < count() && constInt(*call.args[size_t(i)], v) ? v : fallback;
}

// Width and decimals are clamped as longs before the narrowing to int, so a product such as
// REPLICATE's count times width can never wrap. The column name is left empty because a call is
// never one bare field.
Typed CallSite::result(std::string sql, ColumnType type, long width, long decimals) const
{
    return bounded(Typed{std::move(sql), type, int(std::clamp(width, 0L, long(kMaxTextWidth))),
                         int(std::clamp(decimals, 0L, long(kMaxDecimals))), {}, aggregate});
}

// For example, apply("zv_upper", C, 10) on argument `name` writes zv_upper(name) described as Char
// of width 10.
Typed CallSite::apply(const char* sqlName, ColumnType type, long width, long decimals) const
{
    return result(std::string(sqlName) + "(" + list() + ")", type, width, decimals);
}

// failAt always throws, so fail never returns to the writer.
void CallSite::fail(int pos, const std::string& what) const { failAt(text, pos, what); }

namespace {

// One-letter aliases keep each table row on a line or two.
constexpr auto C = ColumnType::Char;
constexpr auto N = ColumnType::Number;
constexpr auto D = ColumnType::Date;
constexpr auto L = ColumnType::Logical;
using Agg = SqlFunction::Aggregate;

// The width of a function that cuts or pads to a length given as an
// argument: the length when it is written as a number, else `otherwise`.
long lengthArgument(const CallSite& s, int i, long otherwise)
{
    // LEFT(name, 5) gives 5; LEFT(name, n) gives `otherwise`, here the width of name; a literal -2
    // gives 0.
    return std::clamp(s.constant(i, otherwise), 0L, long(kMaxTextWidth));
}

std::string distinctOf(const CallSite& s) { return s.call.distinct ? "DISTINCT " : ""; }

// IIF(c, 'ab', 'abcde') is described as the wider branch, width 5; its type is the THEN branch's
// unless that is Unknown.
Typed writeIif(const CallSite& s)
{
    const Typed& x = s.args[1];
    const Typed& y = s.args[2];
    const ColumnType t = x.type != ColumnType::Unknown ? x.type : y.type;
    return s.result("(CASE WHEN " + s.args[0].sql + " THEN " + x.sql + " ELSE " + y.sql + " END)", t,
                    std::max(x.width, y.width), std::max(x.decimals, y.decimals));
}

Typed writeSubstr(const CallSite& s)
{
    // Without a length, the width is what is left after `start`: width 10 from start 4 gives 7,
    // and a start past the end gives 0. A length that is not a literal falls back to the whole
    // width.
    const long start = s.constant(1, 1);
    const long width = s.count() > 2 ? s.constant(2, s.args[0].width)
                                     : std::max(0L, long(s.args[0].width) - start + 1);
    return s.apply("zv_substr", C, width);
}

Typed writeDtoc(const CallSite& s)
{
    long mode = 0;
    // A second argument must be the literal 1; it selects zv_dtos and width 8, while one argument
    // gives zv_dtoc and width 10.
    if (s.count() == 2 && !(constInt(*s.call.args[1], mode) && mode == 1))
        s.fail(s.call.pos, "DTOC tar bare 1 som andre argument");
    if (s.count() == 2) return s.result("zv_dtos(" + s.args[0].sql + ")", C, 8);
    return s.result("zv_dtoc(" + s.args[0].sql + ")", C, 10);
}

Typed writeDate(const CallSite& s)
{
    // Narrower than the table's 0 to 3 arguments: one or two arguments are refused here.
    if (s.count() != 0 && s.count() != 3) s.fail(s.call.pos, "DATE() tar ingen eller tre argumenter");
    return s.apply("zv_date", D, 8);
}

Typed writeNvl(const CallSite& s)
{
    const Typed& a = s.args[0];
    const Typed& b = s.args[1];
    // Typed like IIF: the first known type of the two, with the larger width and decimals.
    return s.result("COALESCE(" + s.list() + ")", a.type != ColumnType::Unknown ? a.type : b.type,
                    std::max(a.width, b.width), std::max(a.decimals, b.decimals));
}

template <char Side>
Typed writePad(const CallSite& s)
{
    // Side is fixed at compile time; any Side other than 'L' or 'R' writes zv_padc.
    const char* name = Side == 'L' ? "zv_padl(" : Side == 'R' ? "zv_padr(" : "zv_padc(";
    // The value goes through asText so numbers and dates are padded in their xBase text form; the
    // optional fill argument is passed on unchanged.
    const std::string sql = name + asText(s.args[0]) + ", " + s.args[1].sql +
                            (s.count() > 2 ? ", " + s.args[2].sql : std::string()) + ")";
    return s.result(sql, C, lengthArgument(s, 1, s.args[0].width));
}

Typed writeTransform(const CallSite& s)
{
    const Typed& v = s.args[0];
    if (s.count() == 2) {
        const Expr& format = *s.call.args[1];
        // Only the picture "@!" is taken, in any letter case, because it is compared after
        // upperAscii; it becomes zv_upper of the value's text.
        if (format.kind != Expr::Str || upperAscii(format.text) != "@!")
            s.fail(format.pos, "TRANSFORM støtter bare formatet \"@!\"");
        return s.result("zv_upper(" + asText(v) + ")", C, std::max(v.width, 1));
    }
    // One argument gives the value as text, 10 wide for a date and otherwise its own width, never
    // below 1.
    return s.result(asText(v), C, v.type == D ? 10 : std::max(v.width, 1));
}

Typed writeMinMax(const CallSite& s, const char* sqlName)
{
    // The first argument's type and decimals are kept, and the width becomes the widest
    // argument's. The column is cleared because MIN or MAX of several values is no longer one
    // field.
    Typed t = s.args[0];
    for (const auto& x : s.args) t.width = std::max(t.width, x.width);
    t.sql = sqlName + std::string("(") + distinctOf(s) + s.list() + ")";
    t.column.clear();
    t.aggregate = s.aggregate;
    return t;
}

// Each row: name, fewest and most arguments, whether it aggregates, and how
// it is written for SQLite. The zv_* functions are those of Functions.h.
const std::vector<SqlFunction>& table()
{
    // Built once, on the first call, and shared by every later lookup.
    static const std::vector<SqlFunction> rows = {
        {"IIF", 3, 3, Agg::No, writeIif},
        {"EMPTY", 1, 1, Agg::No, [](const CallSite& s) { return s.apply("zv_empty", L, 1); }},
        {"ALLTRIM", 1, 1, Agg::No, [](const CallSite& s) { return s.apply("zv_alltrim", C, s.args[0].width); }},
        {"TRIM", 1, 1, Agg::No, [](const CallSite& s) { return s.apply("zv_rtrim", C, s.args[0].width); }},
        {"RTRIM", 1, 1, Agg::No, [](const CallSite& s) { return s.apply("zv_rtrim", C, s.args[0].width); }},
        {"LTRIM", 1, 1, Agg::No, [](const CallSite& s) { return s.apply("zv_ltrim", C, s.args[0].width); }},
        {"UPPER", 1, 1, Agg::No, [](const CallSite& s) { return s.apply("zv_upper", C, s.args[0].width); }},
        {"LOWER", 1, 1, Agg::No, [](const CallSite& s) { return s.apply("zv_lower", C, s.args[0].width); }},
        {"UP", 1, 1, Agg::No, [](const CallSite& s) { return s.apply("zv_up", C, s.args[0].width); }},
        {"LEFT", 2, 2, Agg::No,
         [](const CallSite& s) { return s.apply("zv_left", C, lengthArgument(s, 1, s.args[0].width)); }},
        {"RIGHT", 2, 2, Agg::No,
         [](const CallSite& s) { return s.apply("zv_right", C, lengthArgument(s, 1, s.args[0].width)); }},
        {"SUBSTR", 2, 3, Agg::No, writeSubstr},
        {"STR", 1, 3, Agg::No, [](const CallSite& s) { return s.apply("zv_str", C, s.constant(1, 10)); }},
        {"VAL", 1, 1, Agg::No, [](const CallSite& s) { return s.apply("zv_val", N, 20, 2); }},
        {"DTOS", 1, 1, Agg::No, [](const CallSite& s) { return s.apply("zv_dtos", C, 8); }},
        {"DTOC", 1, 2, Agg::No, writeDtoc},
        {"YEAR", 1, 1, Agg::No, [](const CallSite& s) { return s.apply("zv_year", N, 4); }},
        {"MONTH", 1, 1, Agg::No, [](const CallSite& s) { return s.apply("zv_month", N, 2); }},
        {"DAY", 1, 1, Agg::No, [](const CallSite& s) { return s.apply("zv_day", N, 2); }},
        {"DATE", 0, 3, Agg::No, writeDate},
        {"CTOD", 1, 1, Agg::No, [](const CallSite& s) { return s.apply("zv_ctod", D, 8); }},
        {"NVL", 2, 2, Agg::No, writeNvl},
        {"PADL", 2, 3, Agg::No, writePad<'L'>},
        {"PADR", 2, 3, Agg::No, writePad<'R'>},
        {"PADC", 2, 3, Agg::No, writePad<'C'>},
        {"TRANSFORM", 1, 2, Agg::No, writeTransform},
        {"INLIST", 2, -1, Agg::No,
         [](const CallSite& s) { return s.result("(" + collated(s.args[0]) + " IN (" + s.list(1) + "))", L, 1); }},
        {"BETWEEN", 3, 3, Agg::No,
         [](const CallSite& s) { return between(s.args[0], s.args[1], s.args[2], false); }},
        {"LEN", 1, 1, Agg::No, [](const CallSite& s) { return s.apply("zv_len", N, 10); }},
        {"INT", 1, 1, Agg::No,
         [](const CallSite& s) { return s.result("CAST(" + s.args[0].sql + " AS INTEGER)", N, s.args[0].width); }},
        // More places than a double holds are refused: here when they are
        // written as a number, by zv_round when they come from the data.
        {"ROUND", 2, 2, Agg::No,
         [](const CallSite& s) {
             // Only literal places are checked here; places that are not literals give 0 decimals
             // in the description.
             if (s.constant(1, 0) > xb::expr::kMaxRoundDecimals) s.fail(s.call.pos, "ROUND() tar høyst 15 desimaler");
             return s.apply("zv_round", N, s.args[0].width, s.constant(1, 0));
         }},
        {"ABS", 1, 1, Agg::No,
         [](const CallSite& s) {
             return s.result("abs(" + s.args[0].sql + ")", N, s.args[0].width, s.args[0].decimals);
         }},
        {"MOD", 2, 2, Agg::No,
         [](const CallSite& s) {
             // Takes the divisor's width, since a remainder is never larger than the divisor.
             return s.apply("zv_mod", N, s.args[1].width, std::max(s.args[0].decimals, s.args[1].decimals));
         }},
        {"ISNULL", 1, 1, Agg::No,
         [](const CallSite& s) { return s.result("((" + s.args[0].sql + ") IS NULL)", L, 1); }},
        {"AT", 2, 2, Agg::No,
         [](const CallSite& s) { return s.result("instr(" + s.args[1].sql + ", " + s.args[0].sql + ")", N, 10); }},
        {"SPACE", 1, 1, Agg::No, [](const CallSite& s) { return s.apply("zv_space", C, lengthArgument(s, 0, 0)); }},
        {"REPLICATE", 2, 2, Agg::No,
         [](const CallSite& s) {
             // REPLICATE('ab', 3) gives 3 × 2 = 6; a count that is not a literal gives 0.
             return s.apply("zv_replicate", C, lengthArgument(s, 1, 0) * std::max(s.args[0].width, 1));
         }},
        {"COUNT", 1, 1, Agg::Yes,
         [](const CallSite& s) { return s.result("COUNT(" + distinctOf(s) + s.args[0].sql + ")", N, 10); }},
        {"CNT", 1, 1, Agg::Yes,
         [](const CallSite& s) { return s.result("COUNT(" + distinctOf(s) + s.args[0].sql + ")", N, 10); }},
        {"SUM", 1, 1, Agg::Yes,
         [](const CallSite& s) {
             const Typed& a = s.args[0];
             // Five places more than the argument, but at least 15: width 8 gives 15 and width 12
             // gives 17.
             return s.result("SUM(" + distinctOf(s) + a.sql + ")", N, std::max(a.width + 5, 15), a.decimals);
         }},
        {"AVG", 1, 1, Agg::Yes,
         [](const CallSite& s) {
             const Typed& a = s.args[0];
             // Averages get at least 2 decimals, even over whole numbers.
             return s.result("AVG(" + distinctOf(s) + a.sql + ")", N, std::max(a.width + 5, 15),
                             std::max(a.decimals, 2));
         }},
        // One argument: the aggregate; more: the smaller or larger of the values.
        {"MIN", 1, -1, Agg::WithOneArgument, [](const CallSite& s) { return writeMinMax(s, "MIN"); }},
        {"MAX", 1, -1, Agg::WithOneArgument, [](const CallSite& s) { return writeMinMax(s, "MAX"); }},
    };
    return rows;
}

} // namespace

// The exact name is tried first, so a full name that also begins a longer one is never ambiguous.
// Names under four letters must match exactly: "TRAN" finds TRANSFORM, while "LEF" is unknown.
const SqlFunction& findFunction(std::string_view text, const Expr& call)
{
    const std::string& name = call.text;
    for (const SqlFunction& f : table())
        if (name == f.name) return f;
    if (name.size() >= 4) {
        const SqlFunction* hit = nullptr;
        for (const SqlFunction& f : table()) {
            if (std::string_view(f.name).substr(0, name.size()) != name) continue;
            // A second row with the same prefix throws at once, naming the cut name.
            if (hit) failAt(text, call.pos, "tvetydig funksjonsnavn " + name);
            hit = &f;
        }
        if (hit) return *hit;
    }
    // failAt does not return, so the function needs no return after it.
    failAt(text, call.pos, "ukjent funksjon " + name + "()");
}

} // namespace zv::sql::dialect
