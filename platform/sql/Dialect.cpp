#include "Dialect.h"

#include "Error.h"
#include "Utf8.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace zv::sql {

namespace {

// ---------------------------------------------------------------- tokens

enum class Tok { Ident, Number, String, Date, DotWord, Param, Op, End };

struct Token {
    Tok kind = Tok::End;
    std::string text;   // Ident as written; String/Date value; DotWord upper case; Param name; Op
    int pos = 0;        // character offset in the statement
};

std::string upper(std::string_view s)
{
    std::string u(s);
    for (auto& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

std::string lower(std::string_view s)
{
    std::string u(s);
    for (auto& c : u) c = char(std::tolower(static_cast<unsigned char>(c)));
    return u;
}

[[noreturn]] void fail(std::string_view text, int pos, const std::string& what)
{
    // Positions are counted in characters for the user.
    const int charPos = int(utf8::length(text.substr(0, size_t(std::max(pos, 0)))));
    std::string near = std::string(text.substr(size_t(std::max(pos, 0)), 24));
    while (!near.empty() && (static_cast<unsigned char>(near.back()) & 0xC0) == 0x80) near.pop_back();
    if (!near.empty() && (static_cast<unsigned char>(near.back()) & 0x80)) near.pop_back();
    std::string msg = "Feil i SQL ved posisjon " + std::to_string(charPos + 1) + ": " + what;
    if (!near.empty()) msg += " (ved \"" + near + "\")";
    throw Error(msg, charPos);
}

bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::optional<std::string> dateLiteral(std::string_view body)
{
    // {^yyyy-mm-dd[ time]} (also with '/' or '.'), {} and { / / } are read.
    std::string b;
    for (char c : body) if (c != ' ') b.push_back(c);
    if (b.empty() || b == "//" || b == "^" || b == "--" || b == "..") return std::string();
    if (b[0] != '^') return std::nullopt;
    int y = 0, m = 0, d = 0;
    char s1 = 0, s2 = 0;
    size_t i = 1;
    auto num = [&](int& out, size_t maxDigits) {
        size_t n = 0;
        out = 0;
        while (i < b.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(b[i]))) {
            out = out * 10 + (b[i] - '0');
            ++i;
            ++n;
        }
        return n > 0;
    };
    if (!num(y, 4) || i >= b.size()) return std::nullopt;
    s1 = b[i++];
    if (!num(m, 2) || i >= b.size()) return std::nullopt;
    s2 = b[i++];
    if (!num(d, 2)) return std::nullopt;
    if (s1 != s2 || (s1 != '-' && s1 != '/' && s1 != '.')) return std::nullopt;
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1 || d > days[m - 1]) return std::nullopt;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m == 2 && d == 29 && !leap) return std::nullopt;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return std::string(buf);
}

std::vector<Token> lex(std::string_view s)
{
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        const int pos = int(i);
        if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
        if (c == '&' && i + 1 < s.size() && s[i + 1] == '&') {  // comment to the end of the line
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        if (isIdentStart(c)) {
            size_t j = i;
            while (j < s.size() && isIdentChar(s[j])) ++j;
            out.push_back({Tok::Ident, std::string(s.substr(i, j - i)), pos});
            i = j;
            continue;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
             !(out.size() && out.back().kind == Tok::Ident && out.back().pos + int(out.back().text.size()) == pos))) {
            size_t j = i;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            if (j < s.size() && s[j] == '.' && j + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[j + 1]))) {
                ++j;
                while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            }
            if (j < s.size() && (s[j] == 'e' || s[j] == 'E') && j + 1 < s.size() &&
                (std::isdigit(static_cast<unsigned char>(s[j + 1])) ||
                 ((s[j + 1] == '-' || s[j + 1] == '+') && j + 2 < s.size() && std::isdigit(static_cast<unsigned char>(s[j + 2]))))) {
                j += 2;
                while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            }
            if (j < s.size() && isIdentStart(s[j])) fail(s, pos, "ugyldig tall");
            out.push_back({Tok::Number, std::string(s.substr(i, j - i)), pos});
            i = j;
            continue;
        }
        if (c == '\'' || c == '"' || c == '[') {
            // xBase strings have no escapes: a string ends at its first closing delimiter.
            const char close = c == '[' ? ']' : c;
            const size_t j = s.find(close, i + 1);
            if (j == std::string_view::npos) fail(s, pos, "tekst uten avsluttende " + std::string(1, close));
            out.push_back({Tok::String, std::string(s.substr(i + 1, j - i - 1)), pos});
            i = j + 1;
            continue;
        }
        if (c == '{') {
            const size_t j = s.find('}', i + 1);
            if (j == std::string_view::npos) fail(s, pos, "dato uten avsluttende }");
            auto iso = dateLiteral(s.substr(i + 1, j - i - 1));
            if (!iso) fail(s, pos, "ugyldig dato; skriv {^åååå-mm-dd}");
            out.push_back({Tok::Date, *iso, pos});
            i = j + 1;
            continue;
        }
        if (c == '.') {
            const bool qualifier = !out.empty() && out.back().kind == Tok::Ident &&
                                   out.back().pos + int(out.back().text.size()) == pos;
            if (!qualifier) {
                size_t j = i + 1;
                while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
                if (j < s.size() && s[j] == '.' && j > i + 1) {
                    const std::string w = upper(s.substr(i + 1, j - i - 1));
                    static const std::set<std::string> words = {"T", "F", "Y", "N", "AND", "OR", "NOT", "NULL"};
                    if (words.count(w)) {
                        out.push_back({Tok::DotWord, w == "Y" ? "T" : w == "N" ? "F" : w, pos});
                        i = j + 1;
                        continue;
                    }
                }
            }
            out.push_back({Tok::Op, ".", pos});
            ++i;
            continue;
        }
        if (c == '?' || c == ':') {
            size_t j = i + 1;
            while (j < s.size() && isIdentChar(s[j])) ++j;
            if (c == ':' && j == i + 1) fail(s, pos, "parameter uten navn");
            out.push_back({Tok::Param, std::string(s.substr(i + 1, j - i - 1)), pos});
            i = j;
            continue;
        }
        static const char* const two[] = {"==", "!=", "<>", "<=", ">=", "**"};
        bool matched = false;
        for (const char* t : two) {
            if (s.substr(i, 2) == t) {
                out.push_back({Tok::Op, t, pos});
                i += 2;
                matched = true;
                break;
            }
        }
        if (matched) continue;
        if (std::string_view("(),*+-/%^=<>#$!;").find(c) != std::string_view::npos) {
            out.push_back({Tok::Op, std::string(1, c), pos});
            ++i;
            continue;
        }
        fail(s, pos, std::string("ukjent tegn '") + c + "'");
    }
    out.push_back({Tok::End, "", int(s.size())});
    return out;
}

// ---------------------------------------------------------------- syntax tree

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
};

// ---------------------------------------------------------------- parser

const std::set<std::string>& reserved()
{
    static const std::set<std::string> r = {
        "SELECT", "DISTINCT", "ALL", "TOP", "PERCENT", "FROM", "WHERE", "GROUP", "BY", "HAVING", "ORDER",
        "ASC", "DESC", "UNION", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "ON", "AS",
        "INTO", "AND", "OR", "NOT", "LIKE", "ESCAPE", "BETWEEN", "IN", "IS", "NULL", "EXISTS", "NOFILTER",
        "READWRITE"};
    return r;
}

class Parser {
public:
    Parser(std::string_view text, std::vector<Token> toks) : text_(text), t_(std::move(toks)) {}

    std::unique_ptr<QueryAst> statement()
    {
        if (!isWord("SELECT")) fail(text_, cur().pos, "bare SELECT-spørringer er tillatt");
        auto q = query();
        skipInto();
        while (isOp(";")) ++i_;
        if (cur().kind != Tok::End) fail(text_, cur().pos, "uventet tekst etter spørringen");
        return q;
    }

private:
    const Token& cur() const { return t_[i_]; }
    const Token& peek(int n = 1) const { return t_[std::min(i_ + size_t(n), t_.size() - 1)]; }
    bool isWord(const char* w) const { return cur().kind == Tok::Ident && upper(cur().text) == w; }
    bool isWordAt(int n, const char* w) const { return peek(n).kind == Tok::Ident && upper(peek(n).text) == w; }
    bool isOp(const char* o) const { return cur().kind == Tok::Op && cur().text == o; }
    bool isDot(const char* w) const { return cur().kind == Tok::DotWord && cur().text == w; }
    bool acceptWord(const char* w) { if (isWord(w)) { ++i_; return true; } return false; }
    bool acceptOp(const char* o) { if (isOp(o)) { ++i_; return true; } return false; }
    bool acceptDot(const char* w) { if (isDot(w)) { ++i_; return true; } return false; }
    // "ORDER BY a DESC;b": the sort text of a grid joins its fields with ';'.
    bool acceptOrderSemicolon()
    {
        if (!isOp(";") || peek().kind == Tok::End) return false;
        ++i_;
        return true;
    }
    void expectWord(const char* w)
    {
        if (!acceptWord(w)) fail(text_, cur().pos, std::string("ventet ") + w);
    }
    void expectOp(const char* o)
    {
        if (!acceptOp(o)) fail(text_, cur().pos, std::string("ventet \"") + o + "\"");
    }
    bool isReserved() const { return cur().kind == Tok::Ident && reserved().count(upper(cur().text)); }

    std::string name(const char* what)
    {
        if (cur().kind != Tok::Ident || isReserved()) fail(text_, cur().pos, std::string("ventet ") + what);
        return t_[i_++].text;
    }

    void skipInto()
    {
        // INTO CURSOR/TABLE/DBF/ARRAY name [NOFILTER|READWRITE]: the result goes to the caller.
        if (!acceptWord("INTO")) return;
        if (!(acceptWord("CURSOR") || acceptWord("TABLE") || acceptWord("DBF") || acceptWord("ARRAY")))
            fail(text_, cur().pos, "ventet CURSOR, TABLE, DBF eller ARRAY etter INTO");
        if (cur().kind != Tok::Ident) fail(text_, cur().pos, "ventet et navn etter INTO");
        ++i_;
        while (acceptWord("NOFILTER") || acceptWord("READWRITE")) {}
    }

    std::unique_ptr<QueryAst> query()
    {
        auto q = std::make_unique<QueryAst>();
        q->cores.push_back(core(*q));
        while (acceptWord("UNION")) {
            q->unionAll.push_back(acceptWord("ALL"));
            const bool paren = acceptOp("(");
            q->cores.push_back(core(*q));
            if (paren) expectOp(")");
        }
        if (isWord("ORDER")) {
            ++i_;
            expectWord("BY");
            do {
                OrderTerm t;
                t.expr = expr();
                if (acceptWord("DESC")) t.desc = true;
                else acceptWord("ASC");
                q->order.push_back(std::move(t));
            } while (acceptOp(",") || acceptOrderSemicolon());
        }
        return q;
    }

    Core core(QueryAst& owner)
    {
        Core c;
        c.pos = cur().pos;
        expectWord("SELECT");
        for (int k = 0; k < 2; ++k) {
            if (acceptWord("DISTINCT")) c.distinct = true;
            else if (acceptWord("ALL")) {}
            if (isWord("TOP")) {
                const int at = cur().pos;
                ++i_;
                if (cur().kind != Tok::Number || cur().text.find_first_not_of("0123456789") != std::string::npos)
                    fail(text_, cur().pos, "ventet et heltall etter TOP");
                owner.top = std::stol(cur().text);
                ++i_;
                if (isWord("PERCENT")) fail(text_, at, "TOP ... PERCENT støttes ikke");
            }
        }
        do {
            SelectItem item;
            item.expr = expr();
            if (acceptWord("AS")) item.alias = name("et kolonnenavn etter AS");
            else if (cur().kind == Tok::Ident && !isReserved()) item.alias = t_[i_++].text;
            c.items.push_back(std::move(item));
        } while (acceptOp(","));
        skipInto();
        expectWord("FROM");
        c.from.push_back(tableRef(TableRef::First));
        for (;;) {
            if (acceptOp(",")) { c.from.push_back(tableRef(TableRef::Comma)); continue; }
            TableRef::Join j;
            if (isWord("JOIN")) j = TableRef::Inner;
            else if (isWord("INNER")) { ++i_; j = TableRef::Inner; }
            else if (isWord("LEFT") && !(peek().kind == Tok::Op && peek().text == "(")) { ++i_; acceptWord("OUTER"); j = TableRef::Left; }
            else if (isWord("RIGHT") && !(peek().kind == Tok::Op && peek().text == "(")) { ++i_; acceptWord("OUTER"); j = TableRef::Right; }
            else if (isWord("FULL")) { ++i_; acceptWord("OUTER"); j = TableRef::Full; }
            else if (isWord("CROSS")) { ++i_; j = TableRef::Cross; }
            else break;
            expectWord("JOIN");
            TableRef r = tableRef(j);
            if (j != TableRef::Cross) {
                if (!acceptWord("ON")) fail(text_, cur().pos, "ventet ON etter JOIN");
                r.on = expr();
            }
            c.from.push_back(std::move(r));
        }
        if (acceptWord("WHERE")) c.where = expr();
        if (isWord("GROUP")) {
            ++i_;
            expectWord("BY");
            do c.groupBy.push_back(expr()); while (acceptOp(","));
        }
        if (acceptWord("HAVING")) c.having = expr();
        return c;
    }

    TableRef tableRef(TableRef::Join j)
    {
        TableRef r;
        r.join = j;
        r.pos = cur().pos;
        if (acceptOp("(")) {
            if (!isWord("SELECT")) fail(text_, cur().pos, "ventet SELECT");
            r.sub = query();
            expectOp(")");
        } else {
            r.name = name("et tabellnavn");
            if (isOp("!")) {  // database!table: the tables live in the data folder
                ++i_;
                r.name = name("et tabellnavn etter !");
            }
        }
        if (acceptWord("AS")) r.alias = name("et alias etter AS");
        else if (cur().kind == Tok::Ident && !isReserved()) r.alias = t_[i_++].text;
        if (r.sub && r.alias.empty()) fail(text_, r.pos, "en underspørring i FROM må ha et alias");
        return r;
    }

    ExprP make(Expr::Kind k, int pos, std::string text = {})
    {
        auto e = std::make_unique<Expr>();
        e->kind = k;
        e->pos = pos;
        e->text = std::move(text);
        return e;
    }

public:
    ExprP expr() { return orExpr(); }

private:
    ExprP orExpr()
    {
        ExprP l = andExpr();
        while (isWord("OR") || isDot("OR")) {
            const int pos = cur().pos;
            ++i_;
            ExprP e = make(Expr::Binary, pos, "OR");
            e->args.push_back(std::move(l));
            e->args.push_back(andExpr());
            l = std::move(e);
        }
        return l;
    }

    ExprP andExpr()
    {
        ExprP l = notExpr();
        while (isWord("AND") || isDot("AND")) {
            const int pos = cur().pos;
            ++i_;
            ExprP e = make(Expr::Binary, pos, "AND");
            e->args.push_back(std::move(l));
            e->args.push_back(notExpr());
            l = std::move(e);
        }
        return l;
    }

    ExprP notExpr()
    {
        if (isWord("NOT") || isDot("NOT") || isOp("!")) {
            const int pos = cur().pos;
            ++i_;
            ExprP e = make(Expr::Unary, pos, "NOT");
            e->args.push_back(notExpr());
            return e;
        }
        return comparison();
    }

    ExprP comparison()
    {
        ExprP l = additive();
        const int pos = cur().pos;
        bool negated = false;
        if (isWord("NOT") && (isWordAt(1, "LIKE") || isWordAt(1, "BETWEEN") || isWordAt(1, "IN"))) {
            ++i_;
            negated = true;
        }
        if (acceptWord("LIKE")) {
            ExprP e = make(Expr::Like, pos);
            e->negated = negated;
            e->args.push_back(std::move(l));
            e->args.push_back(additive());
            if (acceptWord("ESCAPE")) e->args.push_back(additive());
            return e;
        }
        if (acceptWord("BETWEEN")) {
            ExprP e = make(Expr::Between, pos);
            e->negated = negated;
            e->args.push_back(std::move(l));
            e->args.push_back(additive());
            if (!(acceptWord("AND") || acceptDot("AND"))) fail(text_, cur().pos, "ventet AND i BETWEEN");
            e->args.push_back(additive());
            return e;
        }
        if (acceptWord("IN")) {
            expectOp("(");
            if (isWord("SELECT")) {
                ExprP e = make(Expr::InSelect, pos);
                e->negated = negated;
                e->args.push_back(std::move(l));
                e->sub = query();
                expectOp(")");
                return e;
            }
            ExprP e = make(Expr::In, pos);
            e->negated = negated;
            e->args.push_back(std::move(l));
            do e->args.push_back(expr()); while (acceptOp(","));
            expectOp(")");
            return e;
        }
        if (acceptWord("IS")) {
            ExprP e = make(Expr::IsNull, pos);
            e->negated = acceptWord("NOT");
            if (!(acceptWord("NULL") || acceptDot("NULL"))) fail(text_, cur().pos, "ventet NULL etter IS");
            e->args.push_back(std::move(l));
            return e;
        }
        static const std::set<std::string> ops = {"=", "==", "!=", "<>", "#", "<", "<=", ">", ">=", "$"};
        if (cur().kind == Tok::Op && ops.count(cur().text)) {
            std::string op = cur().text;
            ++i_;
            ExprP e = make(Expr::Binary, pos, op);
            e->args.push_back(std::move(l));
            e->args.push_back(additive());
            return e;
        }
        return l;
    }

    ExprP additive()
    {
        ExprP l = multiplicative();
        while (isOp("+") || isOp("-")) {
            ExprP e = make(Expr::Binary, cur().pos, cur().text);
            ++i_;
            e->args.push_back(std::move(l));
            e->args.push_back(multiplicative());
            l = std::move(e);
        }
        return l;
    }

    ExprP multiplicative()
    {
        ExprP l = power();
        while (isOp("*") || isOp("/") || isOp("%")) {
            ExprP e = make(Expr::Binary, cur().pos, cur().text);
            ++i_;
            e->args.push_back(std::move(l));
            e->args.push_back(power());
            l = std::move(e);
        }
        return l;
    }

    ExprP power()
    {
        ExprP l = unary();
        if (isOp("^") || isOp("**")) {
            ExprP e = make(Expr::Binary, cur().pos, "^");
            ++i_;
            e->args.push_back(std::move(l));
            e->args.push_back(power());
            return e;
        }
        return l;
    }

    ExprP unary()
    {
        if (isOp("-") || isOp("+")) {
            ExprP e = make(Expr::Unary, cur().pos, cur().text);
            ++i_;
            e->args.push_back(unary());
            return e;
        }
        return primary();
    }

    ExprP primary()
    {
        const Token& t = cur();
        switch (t.kind) {
        case Tok::Number: ++i_; return make(Expr::Num, t.pos, t.text);
        case Tok::String: ++i_; return make(Expr::Str, t.pos, t.text);
        case Tok::Date: ++i_; return make(Expr::Date, t.pos, t.text);
        case Tok::Param: ++i_; return make(Expr::Param, t.pos, t.text);
        case Tok::DotWord:
            if (t.text == "T" || t.text == "F") { ++i_; return make(Expr::Bool, t.pos, t.text); }
            if (t.text == "NULL") { ++i_; return make(Expr::Null, t.pos); }
            fail(text_, t.pos, "uventet ." + t.text + ".");
        case Tok::Op:
            if (t.text == "(") {
                ++i_;
                if (isWord("SELECT")) {
                    ExprP e = make(Expr::Sub, t.pos);
                    e->sub = query();
                    expectOp(")");
                    return e;
                }
                ExprP e = expr();
                expectOp(")");
                return e;
            }
            if (t.text == "*") { ++i_; return make(Expr::Star, t.pos); }
            fail(text_, t.pos, "uventet \"" + t.text + "\"");
        case Tok::Ident: {
            const std::string u = upper(t.text);
            if (u == "NULL") { ++i_; return make(Expr::Null, t.pos); }
            if (u == "EXISTS") {
                ++i_;
                expectOp("(");
                ExprP e = make(Expr::Exists, t.pos);
                if (!isWord("SELECT")) fail(text_, cur().pos, "ventet SELECT etter EXISTS");
                e->sub = query();
                expectOp(")");
                return e;
            }
            if (peek().kind == Tok::Op && peek().text == "(" ) {
                ++i_;
                ++i_;
                ExprP e = make(Expr::Call, t.pos, u);
                if (acceptOp(")")) return e;
                if (acceptWord("DISTINCT")) e->distinct = true;
                do {
                    if (isOp("*")) { e->args.push_back(make(Expr::Star, cur().pos)); ++i_; }
                    else e->args.push_back(expr());
                } while (acceptOp(","));
                expectOp(")");
                return e;
            }
            if (reserved().count(u)) fail(text_, t.pos, "uventet " + t.text);
            ++i_;
            if (isOp(".") && peek().kind == Tok::Op && peek().text == "*") {
                i_ += 2;
                ExprP e = make(Expr::Star, t.pos);
                e->qual = t.text;
                return e;
            }
            if (isOp(".")) {
                ++i_;
                if (cur().kind != Tok::Ident) fail(text_, cur().pos, "ventet et feltnavn etter \".\"");
                ExprP e = make(Expr::Col, t.pos, cur().text);
                e->qual = t.text;
                ++i_;
                return e;
            }
            return make(Expr::Col, t.pos, t.text);
        }
        case Tok::End: fail(text_, t.pos, "spørringen slutter for tidlig");
        }
        fail(text_, t.pos, "uventet tekst");
    }

    std::string_view text_;
    std::vector<Token> t_;
    size_t i_ = 0;
};

// ---------------------------------------------------------------- emitter

struct Typed {
    std::string sql;
    ColumnType type = ColumnType::Unknown;
    int width = 0;
    int decimals = 0;
    std::string column;   // field name when the expression is one column
    bool aggregate = false;
};

struct Source {
    std::string alias;    // as written
    std::string sqlName;  // quoted reference in the emitted text
    std::vector<ColumnInfo> cols;
};

struct Scope {
    std::vector<Source> sources;
    const Scope* outer = nullptr;
    // Result columns of the select, reachable by their names in GROUP BY,
    // HAVING and ORDER BY (the expressions they stand for).
    const std::vector<std::pair<std::string, Typed>>* results = nullptr;
};

bool isText(ColumnType t) { return t == ColumnType::Char || t == ColumnType::Memo; }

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

struct FunctionSpec {
    const char* name;
    int minArgs;
    int maxArgs;  // -1 = any number
};

// Functions read by the rewriter; names may be cut to four letters or more.
const std::vector<FunctionSpec>& functions()
{
    static const std::vector<FunctionSpec> f = {
        {"IIF", 3, 3}, {"EMPTY", 1, 1}, {"ALLTRIM", 1, 1}, {"TRIM", 1, 1}, {"RTRIM", 1, 1},
        {"LTRIM", 1, 1}, {"UPPER", 1, 1}, {"LOWER", 1, 1}, {"UP", 1, 1}, {"LEFT", 2, 2},
        {"RIGHT", 2, 2}, {"SUBSTR", 2, 3}, {"STR", 1, 3}, {"VAL", 1, 1}, {"DTOS", 1, 1},
        {"DTOC", 1, 2}, {"YEAR", 1, 1}, {"MONTH", 1, 1}, {"DAY", 1, 1}, {"DATE", 0, 3},
        {"CTOD", 1, 1}, {"NVL", 2, 2}, {"PADL", 2, 3}, {"PADR", 2, 3}, {"PADC", 2, 3},
        {"TRANSFORM", 1, 2}, {"INLIST", 2, -1}, {"BETWEEN", 3, 3}, {"LEN", 1, 1}, {"INT", 1, 1},
        {"ROUND", 2, 2}, {"ABS", 1, 1}, {"MOD", 2, 2}, {"ISNULL", 1, 1}, {"AT", 2, 2},
        {"SPACE", 1, 1}, {"REPLICATE", 2, 2}, {"COUNT", 1, 1}, {"CNT", 1, 1}, {"SUM", 1, 1},
        {"AVG", 1, 1}, {"MIN", 1, -1}, {"MAX", 1, -1}};
    return f;
}

class Emitter {
public:
    Emitter(std::string_view text, const SchemaLookup& lookup) : text_(text), lookup_(lookup) {}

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
    [[noreturn]] void error(int pos, const std::string& what) const { fail(text_, pos, what); }

    // ---- queries

    std::string query(const QueryAst& q, const Scope* outer, std::vector<ColumnInfo>* columns)
    {
        const bool compound = q.cores.size() > 1;
        std::vector<std::vector<std::pair<std::string, Typed>>> results(q.cores.size());
        std::vector<std::string> tails(q.cores.size());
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
                list += e + " AS " + quoteName(i == 0 ? cols[k].name : results[i][k].first);
            }
            sql += "SELECT " + std::string(q.cores[i].distinct ? "DISTINCT " : "") + list + tails[i];
        }

        if (!q.order.empty()) {
            std::string order;
            for (const auto& term : q.order) {
                if (!order.empty()) order += ", ";
                order += orderTerm(*term.expr, compound, first, *scopes[0]);
                if (term.desc) order += " DESC";
            }
            sql += " ORDER BY " + order;
        }
        if (q.top >= 0) sql += " LIMIT " + std::to_string(q.top);
        if (columns) *columns = std::move(cols);
        return sql;
    }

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
                const bool sameName = lower(results[k].first) == lower(e.text);
                const bool sameColumn = !results[k].second.column.empty() &&
                                        lower(results[k].second.column) == lower(e.qual.empty() ? e.text : e.qual + "." + e.text);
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
                const std::string sub = query(*r.sub, outer, &cols);
                s.alias = r.alias;
                s.sqlName = quoteName(lower(r.alias));
                s.cols = cols;
                ref = "(" + sub + ") AS " + s.sqlName;
            } else {
                const std::string table = lower(r.name);
                const TableSchema* schema = lookup_(table);
                if (!schema) error(r.pos, "finner ikke tabellen " + r.name);
                s.alias = r.alias.empty() ? r.name : r.alias;
                s.sqlName = quoteName(lower(s.alias));
                s.cols = schema->columns;
                ref = quoteName(table) + " AS " + s.sqlName;
            }
            for (const auto& other : scope.sources)
                if (lower(other.alias) == lower(s.alias)) error(r.pos, "aliaset " + s.alias + " er brukt to ganger");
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
            if (r.on) from += " ON " + condition(*r.on, scope);
        }

        // Result columns, with * spelled out so that every column has its type.
        int unnamed = 0;
        for (const auto& item : c.items) {
            if (item.expr->kind == Expr::Star) {
                bool any = false;
                for (const auto& s : scope.sources) {
                    if (!item.expr->qual.empty() && lower(s.alias) != lower(item.expr->qual)) continue;
                    any = true;
                    for (const auto& col : s.cols) {
                        Typed t{s.sqlName + "." + quoteName(col.name), col.type, col.width, col.decimals,
                                s.alias + "." + col.name, false};
                        results.emplace_back(lower(col.name), t);
                    }
                }
                if (!any) error(item.expr->pos, "ukjent alias " + item.expr->qual);
                continue;
            }
            Typed t = expr(*item.expr, scope);
            std::string name;
            if (!item.alias.empty()) name = lower(item.alias);
            else if (item.expr->kind == Expr::Col) name = lower(item.expr->text);
            else name = "exp_" + std::to_string(++unnamed);
            results.emplace_back(name, t);
        }
        // Repeated names get _a, _b, ... as xBase names them.
        std::map<std::string, int> count, seen;
        for (const auto& r : results) ++count[r.first];
        for (auto& r : results) {
            if (count[r.first] < 2) continue;
            const int k = seen[r.first]++;
            r.first += "_" + std::string(1, char('a' + k % 26));
        }

        scope.results = &results;
        std::string tail = " FROM " + from;
        if (c.where) tail += " WHERE " + condition(*c.where, scope);
        if (!c.groupBy.empty()) {
            std::string g;
            for (const auto& e : c.groupBy) {
                if (!g.empty()) g += ", ";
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
            if (lower(c.name) == lower(name)) return &c;
        return nullptr;
    }

    Typed column(const Expr& e, const Scope& scope)
    {
        for (const Scope* sc = &scope; sc; sc = sc->outer) {
            if (!e.qual.empty()) {
                for (const auto& s : sc->sources) {
                    if (lower(s.alias) != lower(e.qual)) continue;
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
                    if (n == lower(e.text)) return t;
            }
        }
        if (!e.qual.empty()) error(e.pos, "ukjent alias " + e.qual);
        error(e.pos, "ukjent felt " + e.text);
    }

    static bool constInt(const Expr& e, long& out)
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

    Typed expr(const Expr& e, const Scope& scope)
    {
        switch (e.kind) {
        case Expr::Num: {
            const size_t dot = e.text.find('.');
            const int dec = dot == std::string::npos ? 0 : int(e.text.size() - dot - 1);
            return {e.text, ColumnType::Number, int(e.text.size()), dec, {}, false};
        }
        case Expr::Str:
            return {quoteText(e.text), ColumnType::Char, int(utf8::length(e.text)), 0, {}, false};
        case Expr::Date:
            return {quoteText(e.text), ColumnType::Date, 8, 0, {}, false};
        case Expr::Bool:
            return {e.text == "T" ? "1" : "0", ColumnType::Logical, 1, 0, {}, false};
        case Expr::Null:
            return {"NULL", ColumnType::Unknown, 0, 0, {}, false};
        case Expr::Param:
            params_.push_back(e.text);
            return {e.text.empty() ? "?" : ":" + e.text, ColumnType::Unknown, 0, 0, {}, false};
        case Expr::Col:
            return column(e, scope);
        case Expr::Star:
            error(e.pos, "* kan bare stå alene i kolonnelisten eller i COUNT(*)");
        case Expr::Sub: {
            std::vector<ColumnInfo> cols;
            const std::string sql = query(*e.sub, &scope, &cols);
            if (cols.size() != 1) error(e.pos, "en underspørring som verdi må gi én kolonne");
            return {"(" + sql + ")", cols[0].type, cols[0].width, cols[0].decimals, {}, false};
        }
        case Expr::Exists:
            return {"EXISTS (" + query(*e.sub, &scope, nullptr) + ")", ColumnType::Logical, 1, 0, {}, false};
        case Expr::InSelect: {
            Typed l = expr(*e.args[0], scope);
            const std::string sql = query(*e.sub, &scope, nullptr);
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

    static std::string collated(const Typed& t)
    {
        return isText(t.type) ? "(" + t.sql + ") COLLATE MACHINE" : t.sql;
    }

    static Typed between(const Typed& v, const Typed& lo, const Typed& hi, bool negated)
    {
        const bool text = isText(v.type) || isText(lo.type) || isText(hi.type);
        std::string sql = "(" + (text ? "(" + v.sql + ") COLLATE MACHINE" : v.sql) +
                          (negated ? " NOT BETWEEN " : " BETWEEN ") + lo.sql + " AND " + hi.sql + ")";
        return {sql, ColumnType::Logical, 1, 0, {}, v.aggregate || lo.aggregate || hi.aggregate};
    }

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
            if (text) return logical("((" + l.sql + ") " + sqlOp + " (" + r.sql + ") COLLATE MACHINE)");
            return logical("((" + l.sql + ") " + sqlOp + " (" + r.sql + "))");
        }
        if (op == "==") {
            if (text) return logical("((" + l.sql + ") = (" + r.sql + ") COLLATE BINARY)");
            return logical("((" + l.sql + ") = (" + r.sql + "))");
        }
        if (op == "$") return logical("zv_contains(" + l.sql + ", " + r.sql + ")");
        if (op == "+") {
            if (isText(l.type) && isText(r.type))
                return {"(" + l.sql + " || " + r.sql + ")", ColumnType::Char, l.width + r.width, 0, {}, agg};
            if (l.type == ColumnType::Number && r.type == ColumnType::Number)
                return {"(" + l.sql + " + " + r.sql + ")", ColumnType::Number, std::max(l.width, r.width) + 1,
                        std::max(l.decimals, r.decimals), {}, agg};
            if (l.type == ColumnType::Date && r.type != ColumnType::Date)
                return {"zv_dateadd(" + l.sql + ", " + r.sql + ")", ColumnType::Date, 8, 0, {}, agg};
            if (r.type == ColumnType::Date && l.type != ColumnType::Date)
                return {"zv_dateadd(" + r.sql + ", " + l.sql + ")", ColumnType::Date, 8, 0, {}, agg};
            if (l.type == ColumnType::Unknown || r.type == ColumnType::Unknown) {
                const ColumnType t = l.type == ColumnType::Unknown ? r.type : l.type;
                return {"zv_plus(" + l.sql + ", " + r.sql + ")", t, l.width + r.width,
                        std::max(l.decimals, r.decimals), {}, agg};
            }
            error(e.pos, "+ kan ikke brukes mellom disse typene");
        }
        if (op == "-") {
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
        if (op == "/")
            return {"(" + l.sql + " / CAST(" + r.sql + " AS REAL))", ColumnType::Number, l.width + r.width,
                    std::max(2, l.decimals), {}, agg};
        if (op == "%") return {"zv_mod(" + l.sql + ", " + r.sql + ")", ColumnType::Number, r.width, 0, {}, agg};
        if (op == "^") return {"zv_power(" + l.sql + ", " + r.sql + ")", ColumnType::Number, 20, 2, {}, agg};
        error(e.pos, "ukjent operator " + op);
    }

    std::string functionName(const Expr& e) const
    {
        for (const auto& f : functions())
            if (e.text == f.name) return f.name;
        // xBase lets a function name be cut to four letters or more.
        if (e.text.size() >= 4) {
            std::string hit;
            for (const auto& f : functions()) {
                if (std::string_view(f.name).substr(0, e.text.size()) == e.text) {
                    if (!hit.empty()) error(e.pos, "tvetydig funksjonsnavn " + e.text);
                    hit = f.name;
                }
            }
            if (!hit.empty()) return hit;
        }
        error(e.pos, "ukjent funksjon " + e.text + "()");
    }

    Typed call(const Expr& e, const Scope& scope)
    {
        const std::string name = functionName(e);
        const FunctionSpec* sig = nullptr;
        for (const auto& f : functions())
            if (name == f.name) sig = &f;
        const int n = int(e.args.size());
        if (n < sig->minArgs || (sig->maxArgs >= 0 && n > sig->maxArgs))
            error(e.pos, "feil antall argumenter til " + name + "()");
        const bool isAggregate = name == "COUNT" || name == "CNT" || name == "SUM" || name == "AVG" ||
                                 ((name == "MIN" || name == "MAX") && n == 1);
        if (e.distinct && !isAggregate) error(e.pos, "DISTINCT kan bare stå i en mengdefunksjon");

        std::vector<Typed> a;
        bool agg = isAggregate;
        for (const auto& arg : e.args) {
            if (arg->kind == Expr::Star) {
                if (!(name == "COUNT" || name == "CNT")) error(arg->pos, "* kan bare stå i COUNT(*)");
                a.push_back({"*", ColumnType::Unknown, 0, 0, {}, false});
                continue;
            }
            a.push_back(expr(*arg, scope));
            agg = agg || a.back().aggregate;
            if (isAggregate && a.back().aggregate) error(arg->pos, "en mengdefunksjon kan ikke stå inne i en annen");
        }
        auto args = [&](size_t from = 0) {
            std::string s;
            for (size_t i = from; i < a.size(); ++i) s += (i > from ? ", " : "") + a[i].sql;
            return s;
        };
        auto fn = [&](const char* sqlName, ColumnType t, int width, int dec = 0) {
            return Typed{std::string(sqlName) + "(" + args() + ")", t, width, dec, {}, agg};
        };
        auto constArg = [&](int i, long fallback) {
            long v;
            return i < n && constInt(*e.args[size_t(i)], v) ? v : fallback;
        };
        const auto C = ColumnType::Char, N = ColumnType::Number, D = ColumnType::Date, L = ColumnType::Logical;

        if (name == "IIF") {
            const Typed& x = a[1];
            const Typed& y = a[2];
            const ColumnType t = x.type != ColumnType::Unknown ? x.type : y.type;
            return {"(CASE WHEN " + a[0].sql + " THEN " + x.sql + " ELSE " + y.sql + " END)", t,
                    std::max(x.width, y.width), std::max(x.decimals, y.decimals), {}, agg};
        }
        if (name == "EMPTY") return fn("zv_empty", L, 1);
        if (name == "ALLTRIM") return fn("zv_alltrim", C, a[0].width);
        if (name == "TRIM" || name == "RTRIM") return fn("zv_rtrim", C, a[0].width);
        if (name == "LTRIM") return fn("zv_ltrim", C, a[0].width);
        if (name == "UPPER") return fn("zv_upper", C, a[0].width);
        if (name == "LOWER") return fn("zv_lower", C, a[0].width);
        if (name == "UP") return fn("zv_up", C, a[0].width);
        if (name == "LEFT") return fn("zv_left", C, int(std::max(0L, constArg(1, a[0].width))));
        if (name == "RIGHT") return fn("zv_right", C, int(std::max(0L, constArg(1, a[0].width))));
        if (name == "SUBSTR") {
            const long start = constArg(1, 1);
            const long width = n > 2 ? constArg(2, a[0].width) : std::max(0L, long(a[0].width) - start + 1);
            return fn("zv_substr", C, int(std::max(0L, width)));
        }
        if (name == "STR") return fn("zv_str", C, int(constArg(1, 10)));
        if (name == "VAL") return fn("zv_val", N, 20, 2);
        if (name == "DTOS") return fn("zv_dtos", C, 8);
        if (name == "DTOC") {
            long mode = 0;
            if (n == 2 && !(constInt(*e.args[1], mode) && mode == 1)) error(e.pos, "DTOC tar bare 1 som andre argument");
            if (n == 2) return {"zv_dtos(" + a[0].sql + ")", C, 8, 0, {}, agg};
            return {"zv_dtoc(" + a[0].sql + ")", C, 10, 0, {}, agg};
        }
        if (name == "YEAR") return fn("zv_year", N, 4);
        if (name == "MONTH") return fn("zv_month", N, 2);
        if (name == "DAY") return fn("zv_day", N, 2);
        if (name == "DATE") {
            if (n != 0 && n != 3) error(e.pos, "DATE() tar ingen eller tre argumenter");
            return fn("zv_date", D, 8);
        }
        if (name == "CTOD") return fn("zv_ctod", D, 8);
        if (name == "NVL") {
            const ColumnType t = a[0].type != ColumnType::Unknown ? a[0].type : a[1].type;
            return {"COALESCE(" + args() + ")", t, std::max(a[0].width, a[1].width),
                    std::max(a[0].decimals, a[1].decimals), {}, agg};
        }
        if (name == "PADL" || name == "PADR" || name == "PADC") {
            std::string x = asText(a[0]);
            std::string sql = (name == "PADL" ? "zv_padl(" : name == "PADR" ? "zv_padr(" : "zv_padc(") + x + ", " +
                              a[1].sql + (n > 2 ? ", " + a[2].sql : std::string()) + ")";
            return {sql, C, int(std::max(0L, constArg(1, a[0].width))), 0, {}, agg};
        }
        if (name == "TRANSFORM") {
            if (n == 2) {
                if (e.args[1]->kind != Expr::Str || upper(e.args[1]->text) != "@!")
                    error(e.args[1]->pos, "TRANSFORM støtter bare formatet \"@!\"");
                return {"zv_upper(" + asText(a[0]) + ")", C, std::max(a[0].width, 1), 0, {}, agg};
            }
            return {asText(a[0]), C, a[0].type == D ? 10 : std::max(a[0].width, 1), 0, {}, agg};
        }
        if (name == "INLIST") {
            return {"(" + collated(a[0]) + " IN (" + args(1) + "))", L, 1, 0, {}, agg};
        }
        if (name == "BETWEEN") return between(a[0], a[1], a[2], false);
        if (name == "LEN") return fn("zv_len", N, 10);
        if (name == "INT") return {"CAST(" + a[0].sql + " AS INTEGER)", N, a[0].width, 0, {}, agg};
        if (name == "ROUND") return {"round(" + args() + ")", N, a[0].width, int(std::max(0L, constArg(1, 0))), {}, agg};
        if (name == "ABS") return {"abs(" + a[0].sql + ")", N, a[0].width, a[0].decimals, {}, agg};
        if (name == "MOD") return fn("zv_mod", N, a[1].width, std::max(a[0].decimals, a[1].decimals));
        if (name == "ISNULL") return {"((" + a[0].sql + ") IS NULL)", L, 1, 0, {}, agg};
        if (name == "AT") return {"instr(" + a[1].sql + ", " + a[0].sql + ")", N, 10, 0, {}, agg};
        if (name == "SPACE") return fn("zv_space", C, int(std::max(0L, constArg(0, 0))));
        if (name == "REPLICATE") return fn("zv_replicate", C, int(std::max(0L, constArg(1, 0))) * std::max(a[0].width, 1));
        const std::string dist = e.distinct ? "DISTINCT " : "";
        if (name == "COUNT" || name == "CNT") return {"COUNT(" + dist + a[0].sql + ")", N, 10, 0, {}, true};
        if (name == "SUM")
            return {"SUM(" + dist + a[0].sql + ")", N, std::max(a[0].width + 5, 15), a[0].decimals, {}, true};
        if (name == "AVG")
            return {"AVG(" + dist + a[0].sql + ")", N, std::max(a[0].width + 5, 15), std::max(a[0].decimals, 2), {}, true};
        if (name == "MIN" || name == "MAX") {
            // One argument: the aggregate; more: the larger or smaller of the values.
            Typed t = a[0];
            for (const auto& x : a) t.width = std::max(t.width, x.width);
            t.sql = (name == "MIN" ? "MIN(" : "MAX(") + dist + args() + ")";
            t.column.clear();
            t.aggregate = agg;
            return t;
        }
        error(e.pos, "ukjent funksjon " + name + "()");
    }

    // A value written as text the way xBase shows it (for PADL/PADR/TRANSFORM).
    static std::string asText(const Typed& t)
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

    std::string_view text_;
    const SchemaLookup& lookup_;
    std::vector<std::string> params_;
};

} // namespace

Rewritten rewrite(std::string_view foxSql, const SchemaLookup& schemas)
{
    Parser p(foxSql, lex(foxSql));
    auto q = p.statement();
    return Emitter(foxSql, schemas).run(*q);
}

} // namespace zv::sql
