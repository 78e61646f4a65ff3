/*
 * Reads expression text one token at a time. next() skips blanks and line breaks, then dispatches
 * on the first character to word(), number(), quoted(), dateLiteral() or dotted(), or reads a one-
 * or two-character operator. Each reader advances the shared position i_ past its token and
 * records where the token began. Every lexical error goes through syntaxError, which quotes up to
 * 20 characters from the failing point.
 */
#include "ExprLexer.h"

#include "Error.h"
#include "ExprText.h"

#include <cstdlib>

namespace xb::expr {

namespace {

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

} // namespace

void syntaxError(std::string_view text, size_t at, const std::string& what)
{
    // Positions are shown counting from 1.
    std::string detail = "feil ved tegn " + std::to_string(at + 1) + ": " + what;
    if (at < text.size()) {
        std::string_view rest = text.substr(at, 20);
        // When more text follows the 20 characters shown, "..." marks the cut.
        detail += " (lest til \"" + std::string(rest) + (at + 20 < text.size() ? "...\")" : "\")");
    } else {
        detail += " (ved slutten av uttrykket)";
    }
    throw Error(Error::Kind::Syntax, {}, "Uttrykket \"" + std::string(text) + "\"", detail);
}

Lexer::Lexer(std::string_view text, int centuryStart) : s_(text), centuryStart_(centuryStart) {}

void Lexer::fail(size_t at, const std::string& what) const { syntaxError(s_, at, what); }

Token Lexer::next()
{
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
    Token t;
    t.pos = i_;
    if (i_ >= s_.size()) return t;
    const char c = s_[i_];
    if (isAlpha(c)) return word();
    // A point followed by a digit starts a number, as in ".5". Other points are tried as .AND.,
    // .T. and the like, and otherwise become a Dot token.
    if (isDigit(c) || (c == '.' && i_ + 1 < s_.size() && isDigit(s_[i_ + 1]))) return number();
    if (c == '.' && dotted(t)) return t;
    auto one = [&](Tok k, size_t len = 1) { t.kind = k; i_ += len; return t; };
    // `n` is the following character, or '\0' at the end, so the two-character operators below
    // never read past the text.
    const char n = i_ + 1 < s_.size() ? s_[i_ + 1] : '\0';
    switch (c) {
    case '"': return quoted('"');
    case '\'': return quoted('\'');
    // A bracket string runs to the next ']'.
    case '[': return quoted(']');
    case '{': return dateLiteral();
    case '(': return one(Tok::LParen);
    case ')': return one(Tok::RParen);
    case ',': return one(Tok::Comma);
    case '.': return one(Tok::Dot);
    case '+': return one(Tok::Plus);
    // "->" is the alias arrow, and "**" is the same Power token as "^".
    case '-': return n == '>' ? one(Tok::Arrow, 2) : one(Tok::Minus);
    case '*': return n == '*' ? one(Tok::Power, 2) : one(Tok::Star);
    case '/': return one(Tok::Slash);
    case '%': return one(Tok::Percent);
    case '^': return one(Tok::Power);
    case '$': return one(Tok::Dollar);
    // '#', '<>' and '!=' all give Ne.
    case '#': return one(Tok::Ne);
    case '=': return n == '=' ? one(Tok::EqEq, 2) : one(Tok::Eq);
    case '!': return n == '=' ? one(Tok::Ne, 2) : one(Tok::Not);
    case '<':
        if (n == '>') return one(Tok::Ne, 2);
        return n == '=' ? one(Tok::Le, 2) : one(Tok::Lt);
    case '>': return n == '=' ? one(Tok::Ge, 2) : one(Tok::Gt);
    default: break;
    }
    fail(i_, std::string("ukjent tegn '") + c + "'");
}

Token Lexer::word()
{
    Token t;
    t.pos = i_;
    t.kind = Tok::Word;
    while (i_ < s_.size() && (isAlpha(s_[i_]) || isDigit(s_[i_]))) t.text += upper(s_[i_++]);
    if (t.text == "AND") t.kind = Tok::And;
    else if (t.text == "OR") t.kind = Tok::Or;
    else if (t.text == "NOT") t.kind = Tok::Not;
    return t;
}

Token Lexer::number()
{
    Token t;
    t.pos = i_;
    t.kind = Tok::Number;
    const size_t start = i_;
    while (i_ < s_.size() && isDigit(s_[i_])) ++i_;
    // In "1.AND." the point starts an operator, so the number ends at "1". In "1.25" the digits
    // after the point are counted into numberDecimals, giving 2.
    if (i_ < s_.size() && s_[i_] == '.') {
        Token probe;
        const size_t save = i_;
        if (dotted(probe)) {
            i_ = save; // "1.AND." : the point belongs to the operator
        } else {
            ++i_;
            while (i_ < s_.size() && isDigit(s_[i_])) { ++i_; ++t.numberDecimals; }
        }
    }
    // An exponent is taken only if a digit follows the 'e' and its optional sign. Otherwise "2e"
    // ends at "2", and the letter check below rejects it.
    if (i_ + 1 < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
        size_t j = i_ + 1;
        if (j < s_.size() && (s_[j] == '+' || s_[j] == '-')) ++j;
        if (j < s_.size() && isDigit(s_[j])) {
            while (j < s_.size() && isDigit(s_[j])) ++j;
            i_ = j;
        }
    }
    const std::string digits(s_.substr(start, i_ - start));
    t.number = std::strtod(digits.c_str(), nullptr);
    // A number running directly into a letter, as in "12ab", is an error rather than two tokens.
    if (i_ < s_.size() && isAlpha(s_[i_])) fail(i_, "tall etterfulgt av bokstav");
    return t;
}

Token Lexer::quoted(char close)
{
    Token t;
    t.pos = i_;
    t.kind = Tok::String;
    // There are no escapes: the string ends at the first closing character after the opening one.
    const size_t end = s_.find(close, i_ + 1);
    if (end == std::string_view::npos) fail(i_, "tekst uten avsluttende " + std::string(1, close));
    t.text = std::string(s_.substr(i_ + 1, end - i_ - 1));
    i_ = end + 1;
    return t;
}

Token Lexer::dateLiteral()
{
    Token t;
    t.pos = i_;
    t.kind = Tok::Date;
    const size_t end = s_.find('}', i_ + 1);
    if (end == std::string_view::npos) fail(i_, "dato uten avsluttende }");
    const std::string_view inside = s_.substr(i_ + 1, end - i_ - 1);
    bool blank = true;
    // A date literal holding only blanks and the separators listed here (".", "/", "-", "^", ":",
    // ",") is an empty date. Its julian stays at the Token default and is not parsed.
    for (char c : inside) {
        if (c != ' ' && c != '.' && c != '/' && c != '-' && c != '^' && c != ':' && c != ',') blank = false;
    }
    if (!blank) {
        t.julian = parseCtod(inside, centuryStart_);
        if (t.julian == 0) fail(i_, "ugyldig dato");
    }
    i_ = end + 1;
    return t;
}

// .AND. .OR. .NOT. .T. .F. .Y. .N. .NULL. at the current point.
bool Lexer::dotted(Token& t)
{
    size_t j = i_ + 1;
    std::string w;
    while (j < s_.size() && isAlpha(s_[j]) && w.size() < 5) w += upper(s_[j++]);
    if (j >= s_.size() || s_[j] != '.') return false;
    t.pos = i_;
    if (w == "AND") t.kind = Tok::And;
    else if (w == "OR") t.kind = Tok::Or;
    else if (w == "NOT") t.kind = Tok::Not;
    else if (w == "T" || w == "Y") { t.kind = Tok::Logical; t.logical = true; }
    else if (w == "F" || w == "N") { t.kind = Tok::Logical; t.logical = false; }
    else if (w == "NULL") t.kind = Tok::Null;
    else return false;
    // The position moves past the closing point only on a match; on failure i_ is left where it
    // was.
    i_ = j + 1;
    return true;
}

} // namespace xb::expr
