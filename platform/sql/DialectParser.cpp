/*
 * Turns a token list into a QueryAst by recursive descent, one function per grammar level.
 * statement() is the entry point. It calls query(), which builds one Core per SELECT of a UNION,
 * and each Core reads its expressions through expr(). Every rule reads the current token and
 * advances one shared cursor, so rules consume input strictly left to right. Depth is bounded in
 * two ways. Nest counts live recursion. add(), setSub() and measure() record the height of the
 * tree being built. Either one stops parsing with an error once it passes kMaxDepth.
 */
#include "DialectParser.h"

#include <algorithm>
#include <set>

namespace zv::sql::dialect {

namespace {

// Upper-case words that may not serve as a bare name, alias or column. The set is built once on
// first call and matched against upperAscii of the token text. Without FROM, WHERE and similar
// words here, "SELECT a FROM t" would read FROM as an alias of a.
const std::set<std::string>& reserved()
{
    static const std::set<std::string> r = {
        "SELECT", "DISTINCT", "ALL", "TOP", "PERCENT", "FROM", "WHERE", "GROUP", "BY", "HAVING", "ORDER",
        "ASC", "DESC", "UNION", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "ON", "AS",
        "INTO", "AND", "OR", "NOT", "LIKE", "ESCAPE", "BETWEEN", "IN", "IS", "NULL", "EXISTS", "NOFILTER",
        "READWRITE"};
    return r;
}

// Holds the token list and a cursor i_. Each rule inspects cur(), and at most one token beyond it
// through peek(), before it advances.
class Parser {
public:
    Parser(std::string_view text, std::vector<Token> toks) : text_(text), t_(std::move(toks)) {}

    // Only a statement that starts with SELECT is read. After the query, an INTO clause and any
    // number of ';' may follow, and then the End token must come. Anything left over is an error
    // at its position.
    std::unique_ptr<QueryAst> statement()
    {
        if (!isWord("SELECT")) failAt(text_, cur().pos, "bare SELECT-spørringer er tillatt");
        auto q = query();
        // This covers an INTO that comes after the whole query, for example after ORDER BY. core()
        // handles one that sits between the select list and FROM.
        skipInto();
        while (isOp(";")) ++i_;
        if (cur().kind != Tok::End) failAt(text_, cur().pos, "uventet tekst etter spørringen");
        return q;
    }

private:
    const Token& cur() const { return t_[i_]; }
    // Looks n tokens ahead, clamped to the last token, so lookahead past the end keeps returning
    // that final token instead of leaving the vector.
    const Token& peek(int n = 1) const { return t_[std::min(i_ + size_t(n), t_.size() - 1)]; }
    // The comparison ignores the case of the keyword in the text, so "select" and "SELECT" both
    // match.
    bool isWord(const char* w) const { return cur().kind == Tok::Ident && upperAscii(cur().text) == w; }
    bool isWordAt(int n, const char* w) const { return peek(n).kind == Tok::Ident && upperAscii(peek(n).text) == w; }
    bool isOp(const char* o) const { return cur().kind == Tok::Op && cur().text == o; }
    bool isDot(const char* w) const { return cur().kind == Tok::DotWord && cur().text == w; }
    bool acceptWord(const char* w) { if (isWord(w)) { ++i_; return true; } return false; }
    bool acceptOp(const char* o) { if (isOp(o)) { ++i_; return true; } return false; }
    bool acceptDot(const char* w) { if (isDot(w)) { ++i_; return true; } return false; }
    // "ORDER BY a DESC;b": the sort text of a grid joins its fields with ';'.
    bool acceptOrderSemicolon()
    {
        // A ';' counts as a separator only when something other than End follows it. In "ORDER BY
        // a;" the ';' is left for statement() to skip, while "ORDER BY a DESC;b" yields two terms.
        if (!isOp(";") || peek().kind == Tok::End) return false;
        ++i_;
        return true;
    }
    void expectWord(const char* w)
    {
        if (!acceptWord(w)) failAt(text_, cur().pos, std::string("ventet ") + w);
    }
    void expectOp(const char* o)
    {
        if (!acceptOp(o)) failAt(text_, cur().pos, std::string("ventet \"") + o + "\"");
    }
    // True only for identifier tokens. Keywords written as .AND. and similar arrive as DotWord
    // tokens and are checked separately.
    bool isReserved() const { return cur().kind == Tok::Ident && reserved().count(upperAscii(cur().text)); }

    // Takes one identifier that is not reserved and returns its text as typed. The argument only
    // names what was expected in the error message.
    std::string name(const char* what)
    {
        if (cur().kind != Tok::Ident || isReserved()) failAt(text_, cur().pos, std::string("ventet ") + what);
        return t_[i_++].text;
    }

    // The target name is skipped, not stored, as are any number of NOFILTER or READWRITE flags
    // after it.
    void skipInto()
    {
        // INTO CURSOR/TABLE/DBF/ARRAY name [NOFILTER|READWRITE]: the result goes to the caller.
        if (!acceptWord("INTO")) return;
        if (!(acceptWord("CURSOR") || acceptWord("TABLE") || acceptWord("DBF") || acceptWord("ARRAY")))
            failAt(text_, cur().pos, "ventet CURSOR, TABLE, DBF eller ARRAY etter INTO");
        // Any identifier is taken here, reserved or not, because the name is dropped anyway.
        if (cur().kind != Tok::Ident) failAt(text_, cur().pos, "ventet et navn etter INTO");
        ++i_;
        while (acceptWord("NOFILTER") || acceptWord("READWRITE")) {}
    }

    // One query level: the SELECT cores joined by UNION, then one ORDER BY that applies to the
    // whole query. The Nest makes every nested subquery count toward the recursion limit.
    std::unique_ptr<QueryAst> query()
    {
        const Nest nest(*this, cur().pos);
        auto q = std::make_unique<QueryAst>();
        q->cores.push_back(core(*q));
        while (acceptWord("UNION")) {
            // unionAll ends up one entry shorter than cores. Entry i tells whether UNION ALL or a
            // plain UNION joins cores[i] and cores[i+1].
            q->unionAll.push_back(acceptWord("ALL"));
            // This allows "UNION (SELECT ...)". Only the core that directly follows a UNION may be
            // parenthesised this way.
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
        // Sets q->height from its parts and stops with an error if the query is already deeper
        // than kMaxDepth.
        measure(*q);
        return q;
    }

    // Reads SELECT, the select list, an optional INTO, FROM with its joins, and then WHERE, GROUP
    // BY and HAVING in that fixed order. TOP is written to the owning query, not to this core, so
    // a TOP in a later UNION core overwrites one read earlier.
    Core core(QueryAst& owner)
    {
        Core c;
        c.pos = cur().pos;
        expectWord("SELECT");
        // Two passes let DISTINCT or ALL and TOP come in either order, as in "SELECT TOP 5
        // DISTINCT" or "SELECT DISTINCT TOP 5".
        for (int k = 0; k < 2; ++k) {
            if (acceptWord("DISTINCT")) c.distinct = true;
            else if (acceptWord("ALL")) {}
            if (isWord("TOP")) {
                const int at = cur().pos;
                ++i_;
                // Only a run of digits is accepted after TOP, so "TOP 5.0" and "TOP -1" are
                // refused.
                if (cur().kind != Tok::Number || cur().text.find_first_not_of("0123456789") != std::string::npos)
                    failAt(text_, cur().pos, "ventet et heltall etter TOP");
                owner.top = std::stol(cur().text);
                ++i_;
                // The error points at TOP itself rather than at PERCENT.
                if (isWord("PERCENT")) failAt(text_, at, "TOP ... PERCENT støttes ikke");
            }
        }
        do {
            SelectItem item;
            item.expr = expr();
            // Without AS, any identifier that is not reserved becomes the alias. In "SELECT a b
            // FROM t" the alias is b, and in "SELECT a FROM t" FROM is reserved and is not taken.
            if (acceptWord("AS")) item.alias = name("et kolonnenavn etter AS");
            else if (cur().kind == Tok::Ident && !isReserved()) item.alias = t_[i_++].text;
            c.items.push_back(std::move(item));
        } while (acceptOp(","));
        skipInto();
        expectWord("FROM");
        // The first table is tagged First and later ones Comma or their join kind, so the emitter
        // knows what joins each entry to the one before it.
        c.from.push_back(tableRef(TableRef::First));
        for (;;) {
            if (acceptOp(",")) { c.from.push_back(tableRef(TableRef::Comma)); continue; }
            TableRef::Join j;
            // LEFT and RIGHT followed by "(" are not taken as joins. In that case the loop ends
            // and the following clause check sees the text instead.
            if (isWord("JOIN")) j = TableRef::Inner;
            else if (isWord("INNER")) { ++i_; j = TableRef::Inner; }
            else if (isWord("LEFT") && !(peek().kind == Tok::Op && peek().text == "(")) { ++i_; acceptWord("OUTER"); j = TableRef::Left; }
            else if (isWord("RIGHT") && !(peek().kind == Tok::Op && peek().text == "(")) { ++i_; acceptWord("OUTER"); j = TableRef::Right; }
            else if (isWord("FULL")) { ++i_; acceptWord("OUTER"); j = TableRef::Full; }
            else if (isWord("CROSS")) { ++i_; j = TableRef::Cross; }
            else break;
            expectWord("JOIN");
            TableRef r = tableRef(j);
            // CROSS JOIN takes no ON. Every other join must have one.
            if (j != TableRef::Cross) {
                if (!acceptWord("ON")) failAt(text_, cur().pos, "ventet ON etter JOIN");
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

    // Reads either a parenthesised subquery or a table name, then an optional alias with or
    // without AS.
    TableRef tableRef(TableRef::Join j)
    {
        TableRef r;
        r.join = j;
        r.pos = cur().pos;
        if (acceptOp("(")) {
            if (!isWord("SELECT")) failAt(text_, cur().pos, "ventet SELECT");
            r.sub = query();
            expectOp(")");
        } else {
            r.name = name("et tabellnavn");
            if (isOp("!")) {  // database!table: the tables live in the data folder
                ++i_;
                // Only the part after "!" is kept in r.name. The database name in front of it is
                // dropped.
                r.name = name("et tabellnavn etter !");
            }
        }
        if (acceptWord("AS")) r.alias = name("et alias etter AS");
        else if (cur().kind == Tok::Ident && !isReserved()) r.alias = t_[i_++].text;
        // A subquery without an alias is refused at the position of its "(".
        if (r.sub && r.alias.empty()) failAt(text_, r.pos, "en underspørring i FROM må ha et alias");
        return r;
    }

    // Each new node starts with height 1. add() and setSub() raise it as children are attached.
    ExprP make(Expr::Kind k, int pos, std::string text = {})
    {
        auto e = std::make_unique<Expr>();
        e->kind = k;
        e->pos = pos;
        e->text = std::move(text);
        return e;
    }

    // Depth of the recursion the text asks for, bounded by kMaxDepth: each
    // parenthesis, call, subquery and repeated prefix operator is a level.
    class Nest {
    public:
        // The counter is raised before the check. When tooDeep stops the parse, this destructor
        // never runs, and that does no harm because the whole parse is abandoned.
        Nest(Parser& p, int pos) : p_(p)
        {
            if (++p_.nesting_ > kMaxDepth) p_.tooDeep(pos);
        }
        // Leaving a rule, normally or through the error, lowers the count again, so sibling
        // subtrees do not add up to one depth.
        ~Nest() { --p_.nesting_; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;

    private:
        Parser& p_;
    };

    // The message includes kMaxDepth so the user sees the limit that was passed.
    [[noreturn]] void tooDeep(int pos) const
    {
        failAt(text_, pos, "spørringen er nestet for dypt (mer enn " + std::to_string(kMaxDepth) + " nivåer)");
    }

    // Heights grow with every node added under another, also along chains
    // like 1+1+1+... that the parser reads without recursion.
    void add(Expr& parent, ExprP child)
    {
        // The parent's height is one more than its tallest child. For 1+1+1, the first + gets
        // height 2 and the second gets 3. A chain of about a hundred additions therefore fails
        // even though additive() loops instead of recursing.
        parent.height = std::max(parent.height, child->height + 1);
        if (parent.height > kMaxDepth) tooDeep(parent.pos);
        parent.args.push_back(std::move(child));
    }

    void setSub(Expr& parent, std::unique_ptr<QueryAst> sub)
    {
        // A subquery counts with its own measured height, so a deep expression inside it also
        // counts against the expression that holds it.
        parent.height = std::max(parent.height, sub->height + 1);
        if (parent.height > kMaxDepth) tooDeep(parent.pos);
        parent.sub = std::move(sub);
    }

    // Heights inside a query are measured only after the query is fully read. The query sits one
    // level above its tallest expression or FROM subquery.
    void measure(QueryAst& q) const
    {
        int h = 0;
        auto take = [&](const ExprP& e) {
            if (e) h = std::max(h, e->height);
        };
        for (const Core& c : q.cores) {
            for (const SelectItem& item : c.items) take(item.expr);
            for (const TableRef& r : c.from) {
                take(r.on);
                if (r.sub) h = std::max(h, r.sub->height);
            }
            take(c.where);
            for (const ExprP& g : c.groupBy) take(g);
            take(c.having);
        }
        for (const OrderTerm& t : q.order) take(t.expr);
        // A depth error here is reported at the first SELECT of the query.
        q.height = h + 1;
        if (q.height > kMaxDepth) tooDeep(q.cores.front().pos);
    }

public:
    // Entry point for every full expression, including those inside parentheses, call arguments
    // and IN lists. The Nest here makes each of these count as one level of recursion.
    ExprP expr()
    {
        const Nest nest(*this, cur().pos);
        return orExpr();
    }

private:
    // Left-associative. "a OR b OR c" becomes OR(OR(a,b),c), built in a loop, and add() limits the
    // height of the chain.
    ExprP orExpr()
    {
        ExprP l = andExpr();
        while (isWord("OR") || isDot("OR")) {
            const int pos = cur().pos;
            ++i_;
            ExprP e = make(Expr::Binary, pos, "OR");
            add(*e, std::move(l));
            add(*e, andExpr());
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
            add(*e, std::move(l));
            add(*e, notExpr());
            l = std::move(e);
        }
        return l;
    }

    // A NOT written as a word, as .NOT. or as "!" is prefixed to the next NOT-level expression.
    // Because the recursion here does not pass through expr(), its own Nest counts each repeated
    // NOT.
    ExprP notExpr()
    {
        if (isWord("NOT") || isDot("NOT") || isOp("!")) {
            const int pos = cur().pos;
            ++i_;
            ExprP e = make(Expr::Unary, pos, "NOT");
            const Nest nest(*this, pos);
            add(*e, notExpr());
            return e;
        }
        return comparison();
    }

    ExprP comparison()
    {
        ExprP l = additive();
        // The position is taken before any NOT or operator, so the node points at the operator
        // that follows the left side.
        const int pos = cur().pos;
        bool negated = false;
        // A NOT in this position is taken as negation only when LIKE, BETWEEN or IN follows it.
        // Otherwise it is left unread.
        if (isWord("NOT") && (isWordAt(1, "LIKE") || isWordAt(1, "BETWEEN") || isWordAt(1, "IN"))) {
            ++i_;
            negated = true;
        }
        if (acceptWord("LIKE")) {
            ExprP e = make(Expr::Like, pos);
            e->negated = negated;
            add(*e, std::move(l));
            add(*e, additive());
            if (acceptWord("ESCAPE")) add(*e, additive());
            return e;
        }
        // The AND inside BETWEEN is consumed here, because additive() stops at AND. andExpr
        // therefore never sees it.
        if (acceptWord("BETWEEN")) {
            ExprP e = make(Expr::Between, pos);
            e->negated = negated;
            add(*e, std::move(l));
            add(*e, additive());
            // "x BETWEEN 1 .AND. 5" is accepted as well as the word form.
            if (!(acceptWord("AND") || acceptDot("AND"))) failAt(text_, cur().pos, "ventet AND i BETWEEN");
            add(*e, additive());
            return e;
        }
        if (acceptWord("IN")) {
            expectOp("(");
            if (isWord("SELECT")) {
                ExprP e = make(Expr::InSelect, pos);
                e->negated = negated;
                add(*e, std::move(l));
                setSub(*e, query());
                expectOp(")");
                return e;
            }
            ExprP e = make(Expr::In, pos);
            e->negated = negated;
            add(*e, std::move(l));
            do add(*e, expr()); while (acceptOp(","));
            expectOp(")");
            return e;
        }
        if (acceptWord("IS")) {
            ExprP e = make(Expr::IsNull, pos);
            e->negated = acceptWord("NOT");
            if (!(acceptWord("NULL") || acceptDot("NULL"))) failAt(text_, cur().pos, "ventet NULL etter IS");
            add(*e, std::move(l));
            return e;
        }
        // At most one comparison is read, so "a = b = c" leaves "= c" unread and statement() then
        // reports leftover text. "$" is kept as its own operator text.
        static const std::set<std::string> ops = {"=", "==", "!=", "<>", "#", "<", "<=", ">", ">=", "$"};
        // Every operator in the set becomes a Binary node whose text is the operator exactly as
        // written, so "==", "#" and "<>" stay distinct.
        if (cur().kind == Tok::Op && ops.count(cur().text)) {
            std::string op = cur().text;
            ++i_;
            ExprP e = make(Expr::Binary, pos, op);
            add(*e, std::move(l));
            add(*e, additive());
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
            add(*e, std::move(l));
            add(*e, multiplicative());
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
            add(*e, std::move(l));
            add(*e, power());
            l = std::move(e);
        }
        return l;
    }

    ExprP power()
    {
        ExprP l = unary();
        // "**" is stored as "^". The right side recurses into power(), which makes it
        // right-associative: 2^3^2 is 2^(3^2). Each further "^" adds a Nest level.
        if (isOp("^") || isOp("**")) {
            ExprP e = make(Expr::Binary, cur().pos, "^");
            ++i_;
            add(*e, std::move(l));
            const Nest nest(*this, e->pos);
            add(*e, power());
            return e;
        }
        return l;
    }

    // Unary signs bind tighter than "^", so "-2^2" becomes (-2)^2. Repeated signs such as "--x"
    // recurse and each counts through the Nest.
    ExprP unary()
    {
        if (isOp("-") || isOp("+")) {
            ExprP e = make(Expr::Unary, cur().pos, cur().text);
            ++i_;
            const Nest nest(*this, e->pos);
            add(*e, unary());
            return e;
        }
        return primary();
    }

    // Leaf values and everything that starts with a parenthesis or an identifier. Literal nodes
    // keep the token text unchanged.
    ExprP primary()
    {
        const Token& t = cur();
        switch (t.kind) {
        case Tok::Number: ++i_; return make(Expr::Num, t.pos, t.text);
        case Tok::String: ++i_; return make(Expr::Str, t.pos, t.text);
        case Tok::Date: ++i_; return make(Expr::Date, t.pos, t.text);
        case Tok::Param: ++i_; return make(Expr::Param, t.pos, t.text);
        // Only .T., .F. and .NULL. are values. Other dot words such as .AND. are errors in this
        // position.
        case Tok::DotWord:
            if (t.text == "T" || t.text == "F") { ++i_; return make(Expr::Bool, t.pos, t.text); }
            if (t.text == "NULL") { ++i_; return make(Expr::Null, t.pos); }
            failAt(text_, t.pos, "uventet ." + t.text + ".");
        case Tok::Op:
            // A "(" starts either a scalar subquery, when SELECT follows, or a grouped expression
            // that leaves no node of its own.
            if (t.text == "(") {
                ++i_;
                if (isWord("SELECT")) {
                    ExprP e = make(Expr::Sub, t.pos);
                    setSub(*e, query());
                    expectOp(")");
                    return e;
                }
                ExprP e = expr();
                expectOp(")");
                return e;
            }
            // A bare "*" here stands for all columns, as in "SELECT *".
            if (t.text == "*") { ++i_; return make(Expr::Star, t.pos); }
            failAt(text_, t.pos, "uventet \"" + t.text + "\"");
        case Tok::Ident: {
            // Function names are stored upper-cased, while column names and qualifiers keep the
            // case they were written in.
            const std::string u = upperAscii(t.text);
            if (u == "NULL") { ++i_; return make(Expr::Null, t.pos); }
            if (u == "EXISTS") {
                ++i_;
                expectOp("(");
                ExprP e = make(Expr::Exists, t.pos);
                if (!isWord("SELECT")) failAt(text_, cur().pos, "ventet SELECT etter EXISTS");
                setSub(*e, query());
                expectOp(")");
                return e;
            }
            // An identifier directly followed by "(" is a call. An empty list gives a node with no
            // arguments, DISTINCT sets the flag, and "*" is allowed as an argument, as in
            // COUNT(*).
            if (peek().kind == Tok::Op && peek().text == "(" ) {
                ++i_;
                ++i_;
                ExprP e = make(Expr::Call, t.pos, u);
                if (acceptOp(")")) return e;
                if (acceptWord("DISTINCT")) e->distinct = true;
                do {
                    if (isOp("*")) { add(*e, make(Expr::Star, cur().pos)); ++i_; }
                    else add(*e, expr());
                } while (acceptOp(","));
                expectOp(")");
                return e;
            }
            // A reserved word that is not a call or NULL cannot be a column.
            if (reserved().count(u)) failAt(text_, t.pos, "uventet " + t.text);
            ++i_;
            // "alias.*" becomes a Star node whose qual holds the alias.
            if (isOp(".") && peek().kind == Tok::Op && peek().text == "*") {
                i_ += 2;
                ExprP e = make(Expr::Star, t.pos);
                e->qual = t.text;
                return e;
            }
            // "qual.field" becomes a Col node. After the dot any identifier is accepted, including
            // a reserved word.
            if (isOp(".")) {
                ++i_;
                if (cur().kind != Tok::Ident) failAt(text_, cur().pos, "ventet et feltnavn etter \".\"");
                ExprP e = make(Expr::Col, t.pos, cur().text);
                e->qual = t.text;
                ++i_;
                return e;
            }
            return make(Expr::Col, t.pos, t.text);
        }
        case Tok::End: failAt(text_, t.pos, "spørringen slutter for tidlig");
        }
        failAt(text_, t.pos, "uventet tekst");
    }

    // Used only to point error messages at a place in the original text.
    std::string_view text_;
    std::vector<Token> t_;
    // Index into t_ of the current token.
    size_t i_ = 0;
    // Live recursion depth maintained by Nest. It is separate from the node heights.
    int nesting_ = 0;
};

} // namespace

// A new Parser is built for each call, so no state carries over between statements.
std::unique_ptr<QueryAst> parseStatement(std::string_view text, std::vector<Token> tokens)
{
    Parser p(text, std::move(tokens));
    return p.statement();
}

} // namespace zv::sql::dialect
