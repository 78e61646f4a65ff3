/*
 * Turns expression text into a node tree by recursive descent: each precedence level is a method
 * that reads its operands through the next tighter level and loops while its own operator follows,
 * so operators of one level group from the left. One token of lookahead lives in tok_; the
 * constructor fills it, and each method starts on its first token and stops on the first token it
 * did not use. Node factories run through at(), which attaches the expression text and position to
 * their errors. Field names met on the way are collected once each and handed back with the tree
 * by run().
 */
#include "ExprParser.h"

#include "Error.h"
#include "ExprFunctions.h"
#include "ExprLexer.h"
#include "ExprOperators.h"

#include <algorithm>

namespace xb::expr {

namespace {

class Parser {
public:
    Parser(std::string_view text, const Schema& schema, const Settings& settings)
        : text_(text), schema_(schema), settings_(settings), lexer_(text, settings.centuryStart)
    {
        // Reads the first token so that every parse method can start by looking at tok_.
        advance();
    }

    Parsed run()
    {
        Parsed p;
        p.root = orExpr();
        // Input left after a complete expression is an error: a leftover ")" gets its own message,
        // and any other leftover token, such as B in "A B", gets another.
        if (tok_.kind != Tok::End) {
            fail(tok_.kind == Tok::RParen ? "en \")\" for mye" : "operator mangler");
        }
        p.fieldNames = std::move(fields_);
        return p;
    }

private:
    void advance() { tok_ = lexer_.next(); }

    [[noreturn]] void fail(const std::string& what) const { syntaxError(text_, tok_.pos, what); }

    // Runs a node factory and gives its errors the expression and the place.
    template <class Make>
    NodePtr at(size_t pos, Make&& make)
    {
        try {
            return make();
        } catch (const Error& e) {
            // An error that already names an operation is passed on untouched, so a factory nested
            // in another is wrapped only once.
            if (!e.operation().empty()) throw;
            // A syntax error from a factory becomes a syntax error at pos; any other kind keeps
            // its kind and gets the expression as its operation and a 1-based character number, so
            // pos 4 reads as character 5.
            if (e.kind() == Error::Kind::Syntax) syntaxError(text_, pos, e.detail());
            throw Error(e.kind(), {}, "Uttrykket \"" + std::string(text_) + "\"",
                        e.detail() + " (ved tegn " + std::to_string(pos + 1) + ")");
        }
    }

    NodePtr orExpr()
    {
        NodePtr left = andExpr();
        while (tok_.kind == Tok::Or) {
            const size_t pos = tok_.pos;
            advance();
            NodePtr right = andExpr();
            // The lambda captures by reference and at() runs it at once, so left is moved into the
            // factory and then takes the new node before the loop tests the next token.
            left = at(pos, [&] { return makeOr(std::move(left), std::move(right)); });
        }
        return left;
    }

    NodePtr andExpr()
    {
        NodePtr left = notExpr();
        while (tok_.kind == Tok::And) {
            const size_t pos = tok_.pos;
            advance();
            NodePtr right = notExpr();
            left = at(pos, [&] { return makeAnd(std::move(left), std::move(right)); });
        }
        return left;
    }

    NodePtr notExpr()
    {
        if (tok_.kind == Tok::Not) {
            const size_t pos = tok_.pos;
            advance();
            // The operand is another notExpr, so NOT NOT A nests, and NOT takes a whole
            // comparison: NOT A = B is NOT (A = B).
            NodePtr operand = notExpr();
            return at(pos, [&] { return makeNot(std::move(operand)); });
        }
        return relation();
    }

    static bool isRelation(Tok k)
    {
        switch (k) {
        case Tok::Eq: case Tok::EqEq: case Tok::Ne: case Tok::Lt: case Tok::Le:
        case Tok::Gt: case Tok::Ge: case Tok::Dollar:
            return true;
        default:
            return false;
        }
    }

    NodePtr relation()
    {
        NodePtr left = sum();
        // Comparisons also loop, so A = B = C is (A = B) = C; makeBinary decides whether that mix
        // of types is allowed.
        while (isRelation(tok_.kind)) {
            const Tok op = tok_.kind;
            const size_t pos = tok_.pos;
            advance();
            NodePtr right = sum();
            left = at(pos, [&] { return makeBinary(op, std::move(left), std::move(right), settings_); });
        }
        return left;
    }

    NodePtr sum()
    {
        NodePtr left = product();
        while (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus) {
            const Tok op = tok_.kind;
            const size_t pos = tok_.pos;
            advance();
            NodePtr right = product();
            left = at(pos, [&] { return makeBinary(op, std::move(left), std::move(right), settings_); });
        }
        return left;
    }

    NodePtr product()
    {
        NodePtr left = signedFactor();
        while (tok_.kind == Tok::Star || tok_.kind == Tok::Slash || tok_.kind == Tok::Percent) {
            const Tok op = tok_.kind;
            const size_t pos = tok_.pos;
            advance();
            NodePtr right = signedFactor();
            left = at(pos, [&] { return makeBinary(op, std::move(left), std::move(right), settings_); });
        }
        return left;
    }

    NodePtr signedFactor()
    {
        // A sign applies to a signedFactor, which reaches power(), so -2^2 is -(2^2) and --A nests
        // two negations.
        if (tok_.kind == Tok::Minus) {
            const size_t pos = tok_.pos;
            advance();
            NodePtr operand = signedFactor();
            return at(pos, [&] { return makeNegate(std::move(operand)); });
        }
        if (tok_.kind == Tok::Plus) {
            const size_t pos = tok_.pos;
            advance();
            NodePtr operand = signedFactor();
            // Unary plus builds no node. It only checks that the operand is Null or Number; the
            // lambda raises the type error inside at() so that the error carries the place of the
            // +.
            if (operand->type != Value::Type::Null && operand->type != Value::Type::Number) {
                at(pos, [&]() -> NodePtr { typeError("fortegnet + står foran " + std::string(typeName(operand->type))); });
            }
            return operand;
        }
        return power();
    }

    NodePtr power()
    {
        NodePtr left = primary();
        while (tok_.kind == Tok::Power) {
            const size_t pos = tok_.pos;
            advance();
            // A sign may follow ^ directly, as in 2^-1. The sign then takes a whole power chain,
            // so 2^-3^2 is 2^-(3^2), while 2^3^2 groups from the left as (2^3)^2.
            NodePtr right = tok_.kind == Tok::Minus || tok_.kind == Tok::Plus ? signedFactor() : primary();
            left = at(pos, [&] { return makeBinary(Tok::Power, std::move(left), std::move(right), settings_); });
        }
        return left;
    }

    NodePtr primary()
    {
        // A copy, because advance() overwrites tok_ before the literal is built.
        Token t = tok_;
        switch (t.kind) {
        case Tok::Number: advance(); return makeLiteral(Val::number(t.number, 0, t.numberDecimals));
        case Tok::String: advance(); return makeLiteral(Val::chars(t.text));
        case Tok::Logical: advance(); return makeLiteral(Val::boolean(t.logical));
        case Tok::Date: advance(); return makeLiteral(Val::date(t.julian));
        case Tok::Null: advance(); return makeLiteral(Val::null());
        case Tok::LParen: {
            advance();
            NodePtr inner = orExpr();
            if (tok_.kind != Tok::RParen) fail("mangler \")\"");
            advance();
            return inner;
        }
        case Tok::Word: return name();
        // Here NOT reads a signedFactor rather than a notExpr, so it covers only the next factor,
        // and its errors point at the NOT.
        case Tok::Not: {
            // NOT as an operand of a comparison or sum: AKTIV = !LEST
            advance();
            NodePtr operand = signedFactor();
            return at(t.pos, [&] { return makeNot(std::move(operand)); });
        }
        // fail() throws, so neither case falls through or needs a return.
        case Tok::End: fail("uttrykket slutter for tidlig");
        default: fail("uventet operator");
        }
    }

    NodePtr name()
    {
        Token first = tok_;
        advance();
        // A word directly followed by "(" is a function call; otherwise it names a field.
        if (tok_.kind == Tok::LParen) return call(first);
        // alias.field and alias->field: the alias names this table.
        if ((tok_.kind == Tok::Dot || tok_.kind == Tok::Arrow)) {
            advance();
            if (tok_.kind != Tok::Word) fail("mangler feltnavn etter alias");
            first = tok_;
            advance();
        }
        const int index = schema_.find(first.text);
        if (index < 0) {
            // An unknown field is NotFound, not a syntax error, and names the 1-based position of
            // the field name.
            throw Error(Error::Kind::NotFound, {}, "Uttrykket \"" + std::string(text_) + "\"",
                        "ukjent felt " + first.text + " (ved tegn " + std::to_string(first.pos + 1) + ")");
        }
        // Each name is recorded once, in order of first use, by a linear search through the names
        // seen so far.
        if (std::find(fields_.begin(), fields_.end(), first.text) == fields_.end()) fields_.push_back(first.text);
        return makeField(schema_.fields[size_t(index)], index);
    }

    NodePtr call(const Token& fn)
    {
        advance();  // past "("
        std::vector<NodePtr> args;
        // "()" gives no arguments. Each argument is a full orExpr, so commas inside a nested call
        // belong to that call.
        if (tok_.kind != Tok::RParen) {
            for (;;) {
                args.push_back(orExpr());
                if (tok_.kind == Tok::Comma) {
                    advance();
                    continue;
                }
                if (tok_.kind != Tok::RParen) fail("mangler \")\" eller \",\" i kallet til " + fn.text + "()");
                break;
            }
        }
        advance();  // past ")"
        // Errors from makeCall are placed at the function name.
        return at(fn.pos, [&] { return makeCall(fn.text, std::move(args), settings_); });
    }

    // A view only: the text must outlive the parser, which parse() ensures by finishing within the
    // call.
    std::string_view text_;
    const Schema& schema_;
    const Settings& settings_;
    Lexer lexer_;
    Token tok_;
    std::vector<std::string> fields_;
};

} // namespace

Parsed parse(std::string_view text, const Schema& schema, const Settings& settings)
{
    return Parser(text, schema, settings).run();
}

} // namespace xb::expr
