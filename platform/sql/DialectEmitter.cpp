/*
 * Turns the parsed tree of one statement into SQLite text plus descriptions of the result columns.
 * query() takes each SELECT of a union through core(), which puts the FROM sources into a Scope,
 * types every select item through expr() and names the results; query() then widens and pads the
 * union's character columns and adds ORDER BY and LIMIT. Each expression becomes a Typed value
 * holding its SQL text, type, width, decimals, the source column it reads and whether it contains
 * an aggregate. Name lookups walk the Scope chain outward, so subqueries see their enclosing
 * tables. Parameters are collected in params_ as they are written.
 */
#include "DialectEmitter.h"

#include "DialectFunctions.h"
#include "DialectLexer.h"
#include "Functions.h"
#include "Utf8.h"

#include <algorithm>
#include <map>
#include <memory>

namespace zv::sql::dialect {

bool isText(ColumnType t) { return t == ColumnType::Char || t == ColumnType::Memo; }

// Applied to every expression by expr(), so widths that add up through + or * stay within
// kMaxTextWidth and decimals within kMaxDecimals; negative values become 0.
Typed bounded(Typed t)
{
    t.width = std::clamp(t.width, 0, kMaxTextWidth);
    t.decimals = std::clamp(t.decimals, 0, kMaxDecimals);
    return t;
}

// SQL string literal with embedded quotes doubled: O'Neil becomes 'O''Neil'.
std::string quoteText(std::string_view s)
{
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "''";
        else out.push_back(c);
    }
    out += "'";
    return out;
}

// SQL identifier quoting: a double quote inside the name is doubled, so any alias or field name is
// emitted literally.
std::string quoteName(std::string_view s)
{
    std::string out = "\"";
    for (char c : s) {
        if (c == '"') out += "\"\"";
        else out.push_back(c);
    }
    out += "\"";
    return out;
}

// Reads an integer literal, allowing a leading unary minus: "-5" sets out to -5. A literal with a
// decimal point, or any other expression, returns false and leaves out untouched unless a nested
// literal was read.
bool constInt(const Expr& e, long& out)
{
    if (e.kind == Expr::Num && e.text.find_first_not_of("0123456789") == std::string::npos) {
        out = std::stol(e.text);
        return true;
    }
    if (e.kind == Expr::Unary && e.text == "-" && constInt(*e.args[0], out)) {
        out = -out;
        return true;
    }
    return false;
}

// The parentheses let COLLATE MACHINE cover the whole expression rather than its last operand, so
// text compares with the tables' trailing-blank rules.
std::string collated(const Typed& t)
{
    return isText(t.type) ? "(" + t.sql + ") COLLATE MACHINE" : t.sql;
}

// Collating the tested value is enough: SQLite takes the explicit collation of the left operand
// for both bounds. The result is an aggregate when any of the three parts is one.
Typed between(const Typed& v, const Typed& lo, const Typed& hi, bool negated)
{
    const bool text = isText(v.type) || isText(lo.type) || isText(hi.type);
    std::string sql = "(" + (text ? "(" + v.sql + ") COLLATE MACHINE" : v.sql) +
                      (negated ? " NOT BETWEEN " : " BETWEEN ") + lo.sql + " AND " + hi.sql + ")";
    return {sql, ColumnType::Logical, 1, 0, {}, v.aggregate || lo.aggregate || hi.aggregate};
}

// Converts a typed value to character text for functions that need text. A number with decimals,
// such as N(8,2), is written with those decimals through zv_str and trimmed; other numbers go
// through zv_numtext; logicals become .T./.F.; character values pass unchanged.
std::string asText(const Typed& t)
{
    switch (t.type) {
    case ColumnType::Date: return "zv_dtoc(" + t.sql + ")";
    case ColumnType::Number:
        // a field's decimals show, as xBase writes its numbers
        if (t.decimals > 0) return "zv_alltrim(zv_str(" + t.sql + ", 30, " + std::to_string(t.decimals) + "))";
        return "zv_numtext(" + t.sql + ")";
    case ColumnType::Logical: return "(CASE WHEN " + t.sql + " THEN '.T.' ELSE '.F.' END)";
    default: return t.sql;
    }
}

namespace {

// One FROM entry: the alias as the statement wrote it (used in messages and in Typed::column), the
// quoted lower-case alias used in the SQL, and its columns.
struct Source {
    std::string alias;    // as written
    std::string sqlName;  // quoted reference in the emitted text
    std::vector<ColumnInfo> cols;
};

// Name scope of one SELECT. outer links to the enclosing select, so a correlated subquery can
// resolve the outer tables' columns.
struct Scope {
    std::vector<Source> sources;
    const Scope* outer = nullptr;
    // Result columns of the select, reachable by their names in GROUP BY,
    // HAVING and ORDER BY (the expressions they stand for).
    const std::vector<std::pair<std::string, Typed>>* results = nullptr;
};

class Emitter {
public:
    Emitter(std::string_view text, const SchemaLookup& lookup) : text_(text), lookup_(lookup) {}

    // Emits the top query with no outer scope; the parameters gathered while emitting are returned
    // with the SQL.
    Rewritten run(const QueryAst& q)
    {
        Rewritten r;
        std::vector<ColumnInfo> cols;
        r.sql = query(q, nullptr, &cols);
        r.columns = std::move(cols);
        r.parameters = params_;
        return r;
    }

private:
    [[noreturn]] void error(int pos, const std::string& what) const { failAt(text_, pos, what); }

    // ---- queries

    std::string query(const QueryAst& q, const Scope* outer, std::vector<ColumnInfo>* columns)
    {
        // A union has more than one core; only then are character columns padded and ORDER BY
        // limited to result columns.
        const bool compound = q.cores.size() > 1;
        // Sized before the loop so the element addresses stay fixed, because each Scope keeps a
        // pointer to its own results vector.
        std::vector<std::vector<std::pair<std::string, Typed>>> results(q.cores.size());
        std::vector<std::string> tails(q.cores.size());
        // Held through unique_ptr so each Scope keeps its address while the vector grows;
        // scopes[0] is used again below for ORDER BY.
        std::vector<std::unique_ptr<Scope>> scopes;
        for (size_t i = 0; i < q.cores.size(); ++i) {
            scopes.push_back(std::make_unique<Scope>());
            tails[i] = core(q.cores[i], outer, *scopes.back(), results[i]);
            if (i > 0 && results[i].size() != results[0].size())
                error(q.cores[i].pos, "alle SELECT i en UNION må ha like mange kolonner");
        }
        const auto& first = results[0];
        std::vector<ColumnInfo> cols;
        for (const auto& [n, t] : first) cols.push_back({n, t.type, t.width, t.decimals});
        // A union's character column is as wide as its widest select, so no
        // select's values are cut (names and types come from the first select).
        for (size_t i = 1; i < results.size(); ++i)
            for (size_t k = 0; k < cols.size(); ++k)
                if (cols[k].type == ColumnType::Char) cols[k].width = std::max(cols[k].width, results[i][k].second.width);

        std::string sql;
        for (size_t i = 0; i < q.cores.size(); ++i) {
            if (i > 0) sql += q.unionAll[i - 1] ? " UNION ALL " : " UNION ";
            std::string list;
            for (size_t k = 0; k < results[i].size(); ++k) {
                const Typed& t = results[i][k].second;
                std::string e = t.sql;
                // Character columns of every select are padded to the union's width.
                if (compound && cols[k].type == ColumnType::Char && cols[k].width > 0 &&
                    (isText(t.type) || t.type == ColumnType::Unknown))
                    e = "zv_padr(" + e + "," + std::to_string(cols[k].width) + ")";
                if (!list.empty()) list += ", ";
                // The first select's (possibly widened) names name the union's columns; later
                // selects keep their own aliases, which SQLite ignores.
                list += e + " AS " + quoteName(i == 0 ? cols[k].name : results[i][k].first);
            }
            sql += "SELECT " + std::string(q.cores[i].distinct ? "DISTINCT " : "") + list + tails[i];
        }

        if (!q.order.empty()) {
            std::string order;
            for (const auto& term : q.order) {
                if (!order.empty()) order += ", ";
                // ORDER BY and TOP apply to the whole union, so they are added once after the last
                // select, resolved against the first select's results and scope.
                order += orderTerm(*term.expr, compound, first, *scopes[0]);
                if (term.desc) order += " DESC";
            }
            sql += " ORDER BY " + order;
        }
        if (q.top >= 0) sql += " LIMIT " + std::to_string(q.top);
        if (columns) *columns = std::move(cols);
        return sql;
    }

    // Resolves an ORDER BY term to a result column number where it can: a literal number, an
    // unqualified name equal to a result name, or a qualified name equal to the source column a
    // result reads. Example: "ORDER BY a.kode" matches the result kode_a that selects a.kode and
    // becomes "1 COLLATE MACHINE". Anything else is emitted as an expression, which a union
    // refuses.
    std::string orderTerm(const Expr& e, bool compound,
                          const std::vector<std::pair<std::string, Typed>>& results, const Scope& scope)
    {
        int index = -1;
        if (e.kind == Expr::Num) {
            if (e.text.find_first_not_of("0123456789") != std::string::npos) error(e.pos, "ventet et kolonnenummer");
            index = std::stoi(e.text) - 1;
            if (index < 0 || index >= int(results.size())) error(e.pos, "kolonnenummeret finnes ikke i resultatet");
        } else if (e.kind == Expr::Col) {
            for (size_t k = 0; k < results.size() && index < 0; ++k) {
                const bool sameName = lowerAscii(results[k].first) == lowerAscii(e.text);
                const bool sameColumn = !results[k].second.column.empty() &&
                                        lowerAscii(results[k].second.column) == lowerAscii(e.qual.empty() ? e.text : e.qual + "." + e.text);
                if ((e.qual.empty() && sameName) || sameColumn) index = int(k);
            }
        }
        if (index >= 0) {
            const ColumnType t = results[size_t(index)].second.type;
            return std::to_string(index + 1) + (isText(t) ? " COLLATE MACHINE" : "");
        }
        if (compound) error(e.pos, "ORDER BY i en UNION må vise til en kolonne i resultatet");
        Typed t = expr(e, scope);
        return "(" + t.sql + ")" + (isText(t.type) ? " COLLATE MACHINE" : "");
    }

    // Emits the FROM, WHERE, GROUP BY and HAVING of one SELECT and fills results with the named,
    // typed select items; query() writes the select list itself.
    std::string core(const Core& c, const Scope* outer, Scope& scope,
                     std::vector<std::pair<std::string, Typed>>& results)
    {
        scope.outer = outer;
        std::string from;
        for (const auto& r : c.from) {
            Source s;
            std::string ref;
            if (r.sub) {
                std::vector<ColumnInfo> cols;
                // A derived table sees only the enclosing query's scope, not the tables listed
                // before it in this FROM.
                const std::string sub = query(*r.sub, outer, &cols);
                s.alias = r.alias;
                s.sqlName = quoteName(lowerAscii(r.alias));
                s.cols = cols;
                ref = "(" + sub + ") AS " + s.sqlName;
            } else {
                const std::string table = lowerAscii(r.name);
                const TableSchema* schema = lookup_(table);
                if (!schema) error(r.pos, "finner ikke tabellen " + r.name);
                s.alias = r.alias.empty() ? r.name : r.alias;
                s.sqlName = quoteName(lowerAscii(s.alias));
                s.cols = schema->columns;
                ref = quoteName(table) + " AS " + s.sqlName;
            }
            // Aliases are compared without case; a table without an alias uses its own name, so
            // the same table twice needs an alias.
            for (const auto& other : scope.sources)
                if (lowerAscii(other.alias) == lowerAscii(s.alias)) error(r.pos, "aliaset " + s.alias + " er brukt to ganger");
            scope.sources.push_back(std::move(s));
            switch (r.join) {
            case TableRef::First: from = ref; break;
            case TableRef::Comma: from += ", " + ref; break;
            case TableRef::Inner: from += " INNER JOIN " + ref; break;
            case TableRef::Left: from += " LEFT JOIN " + ref; break;
            case TableRef::Right: from += " RIGHT JOIN " + ref; break;
            case TableRef::Full: from += " FULL JOIN " + ref; break;
            case TableRef::Cross: from += " CROSS JOIN " + ref; break;
            }
            // The ON condition is emitted after this source is added, so it can name this table
            // and those before it, not later ones.
            if (r.on) from += " ON " + condition(*r.on, scope);
        }

        // Result columns, with * spelled out so that every column has its type.
        int unnamed = 0;
        for (const auto& item : c.items) {
            // * is expanded column by column so each result has a type and width; a.* keeps only
            // the source with alias a and errors when no source has it.
            if (item.expr->kind == Expr::Star) {
                bool any = false;
                for (const auto& s : scope.sources) {
                    if (!item.expr->qual.empty() && lowerAscii(s.alias) != lowerAscii(item.expr->qual)) continue;
                    any = true;
                    for (const auto& col : s.cols) {
                        Typed t{s.sqlName + "." + quoteName(col.name), col.type, col.width, col.decimals,
                                s.alias + "." + col.name, false};
                        results.emplace_back(lowerAscii(col.name), t);
                    }
                }
                if (!any) error(item.expr->pos, "ukjent alias " + item.expr->qual);
                continue;
            }
            Typed t = expr(*item.expr, scope);
            std::string name;
            if (!item.alias.empty()) name = lowerAscii(item.alias);
            else if (item.expr->kind == Expr::Col) name = lowerAscii(item.expr->text);
            else name = "exp_" + std::to_string(++unnamed);
            results.emplace_back(name, t);
        }
        // Repeated names get _a, _b, ... as xBase names them.
        std::map<std::string, int> count, seen;
        // Example: two items both named kode become kode_a and kode_b; names seen only once stay
        // unchanged. Past 26 repeats the letters start over from a.
        for (const auto& r : results) ++count[r.first];
        for (auto& r : results) {
            if (count[r.first] < 2) continue;
            const int k = seen[r.first]++;
            r.first += "_" + std::string(1, char('a' + k % 26));
        }

        // Set only after naming, so WHERE, GROUP BY and HAVING can use result names, which
        // column() tries after the table columns of this scope.
        scope.results = &results;
        std::string tail = " FROM " + from;
        if (c.where) tail += " WHERE " + condition(*c.where, scope);
        if (!c.groupBy.empty()) {
            std::string g;
            for (const auto& e : c.groupBy) {
                if (!g.empty()) g += ", ";
                // GROUP BY 2 groups by the second result's expression, not by its name.
                if (e->kind == Expr::Num) {
                    const int n = std::atoi(e->text.c_str());
                    if (n < 1 || n > int(results.size())) error(e->pos, "kolonnenummeret finnes ikke i resultatet");
                    g += results[size_t(n - 1)].second.sql;
                } else {
                    g += expr(*e, scope).sql;
                }
            }
            tail += " GROUP BY " + g;
        }
        if (c.having) tail += " HAVING " + condition(*c.having, scope);
        return tail;
    }

    // ---- expressions

    std::string condition(const Expr& e, const Scope& scope) { return expr(e, scope).sql; }

    const ColumnInfo* findColumn(const Source& s, const std::string& name) const
    {
        for (const auto& c : s.cols)
            if (lowerAscii(c.name) == lowerAscii(name)) return &c;
        return nullptr;
    }

    // Looks outward through the scopes. A qualified name is settled by the first scope with that
    // alias: a missing field there is an error rather than a search further out. An unqualified
    // name found in two sources of one scope is refused as ambiguous. Table columns win over
    // result names of the same scope.
    Typed column(const Expr& e, const Scope& scope)
    {
        for (const Scope* sc = &scope; sc; sc = sc->outer) {
            if (!e.qual.empty()) {
                for (const auto& s : sc->sources) {
                    if (lowerAscii(s.alias) != lowerAscii(e.qual)) continue;
                    const ColumnInfo* c = findColumn(s, e.text);
                    if (!c) error(e.pos, "ukjent felt " + e.qual + "." + e.text);
                    return {s.sqlName + "." + quoteName(c->name), c->type, c->width, c->decimals,
                            s.alias + "." + c->name, false};
                }
                continue;
            }
            const Source* found = nullptr;
            const ColumnInfo* col = nullptr;
            for (const auto& s : sc->sources) {
                if (const ColumnInfo* c = findColumn(s, e.text)) {
                    if (found) error(e.pos, "feltet " + e.text + " finnes i flere tabeller; skriv alias." + e.text);
                    found = &s;
                    col = c;
                }
            }
            if (found)
                return {found->sqlName + "." + quoteName(col->name), col->type, col->width, col->decimals,
                        found->alias + "." + col->name, false};
            if (sc->results) {
                for (const auto& [n, t] : *sc->results)
                    if (n == lowerAscii(e.text)) return t;
            }
        }
        if (!e.qual.empty()) error(e.pos, "ukjent alias " + e.qual);
        error(e.pos, "ukjent felt " + e.text);
    }

    // Every expression passes through bounded(), so nested arithmetic never gives widths or
    // decimals past the limits.
    Typed expr(const Expr& e, const Scope& scope) { return bounded(describe(e, scope)); }

    Typed describe(const Expr& e, const Scope& scope)
    {
        switch (e.kind) {
        case Expr::Num: {
            // The width is the literal's length and the decimals its digits after the point:
            // "12.50" gives width 5, decimals 2.
            const size_t dot = e.text.find('.');
            const int dec = dot == std::string::npos ? 0 : int(e.text.size() - dot - 1);
            return {e.text, ColumnType::Number, int(e.text.size()), dec, {}, false};
        }
        case Expr::Str:
            // Width counts UTF-8 characters, not bytes, so 'Ærø' is 3 wide.
            return {quoteText(e.text), ColumnType::Char, int(utf8::length(e.text)), 0, {}, false};
        case Expr::Date:
            return {quoteText(e.text), ColumnType::Date, 8, 0, {}, false};
        case Expr::Bool:
            return {e.text == "T" ? "1" : "0", ColumnType::Logical, 1, 0, {}, false};
        case Expr::Null:
            return {"NULL", ColumnType::Unknown, 0, 0, {}, false};
        case Expr::Param:
            // Recorded in the order the emitter meets it; an unnamed ? is kept as "" and written
            // as a positional ?, a named one as :name.
            params_.push_back(e.text);
            return {e.text.empty() ? "?" : ":" + e.text, ColumnType::Unknown, 0, 0, {}, false};
        case Expr::Col:
            return column(e, scope);
        case Expr::Star:
            error(e.pos, "* kan bare stå alene i kolonnelisten eller i COUNT(*)");
        case Expr::Sub: {
            std::vector<ColumnInfo> cols;
            const std::string sql = query(*e.sub, &scope, &cols);
            // A scalar subquery must give one column, whose type and width the expression takes.
            if (cols.size() != 1) error(e.pos, "en underspørring som verdi må gi én kolonne");
            return {"(" + sql + ")", cols[0].type, cols[0].width, cols[0].decimals, {}, false};
        }
        case Expr::Exists:
            return {"EXISTS (" + query(*e.sub, &scope, nullptr) + ")", ColumnType::Logical, 1, 0, {}, false};
        case Expr::InSelect: {
            Typed l = expr(*e.args[0], scope);
            const std::string sql = query(*e.sub, &scope, nullptr);
            // The left side is collated so IN compares text with the MACHINE collation.
            return {"(" + collated(l) + (e.negated ? " NOT IN (" : " IN (") + sql + "))", ColumnType::Logical, 1, 0,
                    {}, l.aggregate};
        }
        case Expr::In: {
            Typed l = expr(*e.args[0], scope);
            std::string list;
            bool agg = l.aggregate;
            for (size_t i = 1; i < e.args.size(); ++i) {
                Typed a = expr(*e.args[i], scope);
                agg = agg || a.aggregate;
                if (!list.empty()) list += ", ";
                list += a.sql;
            }
            return {"(" + collated(l) + (e.negated ? " NOT IN (" : " IN (") + list + "))", ColumnType::Logical, 1, 0,
                    {}, agg};
        }
        case Expr::Between: {
            Typed v = expr(*e.args[0], scope), lo = expr(*e.args[1], scope), hi = expr(*e.args[2], scope);
            return between(v, lo, hi, e.negated);
        }
        case Expr::Like: {
            Typed v = expr(*e.args[0], scope), p = expr(*e.args[1], scope);
            std::string sql = "zv_like(" + v.sql + ", " + p.sql;
            // A third argument, when given, is passed on to zv_like as it stands.
            if (e.args.size() > 2) sql += ", " + expr(*e.args[2], scope).sql;
            sql += ")";
            if (e.negated) sql = "(NOT " + sql + ")";
            return {sql, ColumnType::Logical, 1, 0, {}, v.aggregate || p.aggregate};
        }
        case Expr::IsNull: {
            Typed v = expr(*e.args[0], scope);
            return {"((" + v.sql + ")" + (e.negated ? " IS NOT NULL)" : " IS NULL)"), ColumnType::Logical, 1, 0, {},
                    v.aggregate};
        }
        case Expr::Unary: {
            Typed v = expr(*e.args[0], scope);
            if (e.text == "NOT") return {"(NOT " + v.sql + ")", ColumnType::Logical, 1, 0, {}, v.aggregate};
            // Unary minus and plus always give Number, keeping the operand's width and decimals.
            if (e.text == "-") return {"(-" + v.sql + ")", ColumnType::Number, v.width, v.decimals, {}, v.aggregate};
            return {"(+" + v.sql + ")", ColumnType::Number, v.width, v.decimals, {}, v.aggregate};
        }
        case Expr::Binary:
            return binary(e, scope);
        case Expr::Call:
            return call(e, scope);
        }
        error(e.pos, "uventet uttrykk");
    }

    // Types both operands first, then picks the SQL by operator and types; agg marks the result as
    // an aggregate when either side is.
    Typed binary(const Expr& e, const Scope& scope)
    {
        Typed l = expr(*e.args[0], scope);
        Typed r = expr(*e.args[1], scope);
        const bool agg = l.aggregate || r.aggregate;
        const std::string& op = e.text;
        auto logical = [&](std::string sql) { return Typed{std::move(sql), ColumnType::Logical, 1, 0, {}, agg}; };
        if (op == "AND" || op == "OR") return logical("(" + l.sql + " " + op + " " + r.sql + ")");
        const bool text = isText(l.type) || isText(r.type);
        if (op == "=" || op == "<" || op == "<=" || op == ">" || op == ">=" || op == "<>" || op == "!=" || op == "#") {
            const std::string sqlOp = op == "!=" || op == "#" ? "<>" : op;
            // COLLATE on the right operand governs the whole comparison in SQLite; != and # are
            // both written as <>.
            if (text) return logical("((" + l.sql + ") " + sqlOp + " (" + r.sql + ") COLLATE MACHINE)");
            return logical("((" + l.sql + ") " + sqlOp + " (" + r.sql + "))");
        }
        if (op == "==") {
            // BINARY collation makes == exact, so trailing blanks count: 'AB' == 'AB  ' is false.
            if (text) return logical("((" + l.sql + ") = (" + r.sql + ") COLLATE BINARY)");
            return logical("((" + l.sql + ") = (" + r.sql + "))");
        }
        if (op == "$") return logical("zv_contains(" + l.sql + ", " + r.sql + ")");
        if (op == "+") {
            // Text + text concatenates and the widths add: C(4) + C(10) gives C(14).
            if (isText(l.type) && isText(r.type))
                return {"(" + l.sql + " || " + r.sql + ")", ColumnType::Char, l.width + r.width, 0, {}, agg};
            // N(5,2) + N(8,0) gives width 9 (the larger plus one for a carry) and 2 decimals.
            if (l.type == ColumnType::Number && r.type == ColumnType::Number)
                return {"(" + l.sql + " + " + r.sql + ")", ColumnType::Number, std::max(l.width, r.width) + 1,
                        std::max(l.decimals, r.decimals), {}, agg};
            // A date plus a number, in either order, is passed to zv_dateadd with the date first.
            if (l.type == ColumnType::Date && r.type != ColumnType::Date)
                return {"zv_dateadd(" + l.sql + ", " + r.sql + ")", ColumnType::Date, 8, 0, {}, agg};
            if (r.type == ColumnType::Date && l.type != ColumnType::Date)
                return {"zv_dateadd(" + r.sql + ", " + l.sql + ")", ColumnType::Date, 8, 0, {}, agg};
            // When one side is a parameter or NULL, zv_plus decides at run time and the known
            // side's type is used.
            if (l.type == ColumnType::Unknown || r.type == ColumnType::Unknown) {
                const ColumnType t = l.type == ColumnType::Unknown ? r.type : l.type;
                return {"zv_plus(" + l.sql + ", " + r.sql + ")", t, l.width + r.width,
                        std::max(l.decimals, r.decimals), {}, agg};
            }
            error(e.pos, "+ kan ikke brukes mellom disse typene");
        }
        if (op == "-") {
            // Date minus date is a number of days; date minus a number adds its negation.
            if (l.type == ColumnType::Date && r.type == ColumnType::Date)
                return {"zv_datediff(" + l.sql + ", " + r.sql + ")", ColumnType::Number, 8, 0, {}, agg};
            if (l.type == ColumnType::Date)
                return {"zv_dateadd(" + l.sql + ", -(" + r.sql + "))", ColumnType::Date, 8, 0, {}, agg};
            if (text) error(e.pos, "- mellom tekster støttes ikke");
            return {"(" + l.sql + " - " + r.sql + ")", ColumnType::Number, std::max(l.width, r.width) + 1,
                    std::max(l.decimals, r.decimals), {}, agg};
        }
        if (text || l.type == ColumnType::Date || r.type == ColumnType::Date)
            error(e.pos, op + " kan bare brukes mellom tall");
        if (op == "*")
            return {"(" + l.sql + " * " + r.sql + ")", ColumnType::Number, l.width + r.width,
                    l.decimals + r.decimals, {}, agg};
        // The divisor is cast to REAL so that integer operands do not truncate; the result keeps
        // at least 2 decimals.
        if (op == "/")
            return {"(" + l.sql + " / CAST(" + r.sql + " AS REAL))", ColumnType::Number, l.width + r.width,
                    std::max(2, l.decimals), {}, agg};
        if (op == "%") return {"zv_mod(" + l.sql + ", " + r.sql + ")", ColumnType::Number, r.width, 0, {}, agg};
        if (op == "^") return {"zv_power(" + l.sql + ", " + r.sql + ")", ColumnType::Number, 20, 2, {}, agg};
        error(e.pos, "ukjent operator " + op);
    }

    // Checks the call against the function table (argument count, DISTINCT only in aggregates, *
    // only in COUNT and CNT, no aggregate inside an aggregate), then lets the function's writer
    // build the SQL from the typed arguments.
    Typed call(const Expr& e, const Scope& scope)
    {
        const SqlFunction& f = findFunction(text_, e);
        const int n = int(e.args.size());
        if (n < f.minArgs || (f.maxArgs >= 0 && n > f.maxArgs))
            error(e.pos, "feil antall argumenter til " + std::string(f.name) + "()");
        // Whether the function aggregates can depend on how many arguments it was given.
        const bool isAggregate = f.aggregates(n);
        if (e.distinct && !isAggregate) error(e.pos, "DISTINCT kan bare stå i en mengdefunksjon");

        std::vector<Typed> a;
        bool agg = isAggregate;
        for (const auto& arg : e.args) {
            if (arg->kind == Expr::Star) {
                if (!(std::string_view(f.name) == "COUNT" || std::string_view(f.name) == "CNT"))
                    error(arg->pos, "* kan bare stå i COUNT(*)");
                a.push_back({"*", ColumnType::Unknown, 0, 0, {}, false});
                continue;
            }
            a.push_back(expr(*arg, scope));
            agg = agg || a.back().aggregate;
            if (isAggregate && a.back().aggregate) error(arg->pos, "en mengdefunksjon kan ikke stå inne i en annen");
        }
        return f.write(CallSite{text_, e, a, agg});
    }

    // The whole statement text, used to place errors and passed on to function writers.
    std::string_view text_;
    // Held by reference: the lookup must outlive the Emitter, which emitStatement ensures by using
    // it within one call.
    const SchemaLookup& lookup_;
    std::vector<std::string> params_;
};

} // namespace

// A fresh Emitter for each statement, so the parameter list starts empty.
Rewritten emitStatement(std::string_view text, const QueryAst& query, const SchemaLookup& schemas)
{
    return Emitter(text, schemas).run(query);
}

} // namespace zv::sql::dialect
