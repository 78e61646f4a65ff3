// Splits expression text into tokens. Words are case-insensitive; strings keep
// their bytes (the table's code page) and have no escapes: a string ends at the
// first character that closes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xb::expr {

enum class Tok {
    End,
    Number,      // number, numberDecimals
    String,      // text
    Logical,     // logical
    Null,        // .NULL.
    Date,        // julian
    Word,        // text (upper case)
    LParen, RParen, Comma,
    Dot,         // alias.field
    Arrow,       // alias->field
    Plus, Minus, Star, Slash, Percent, Power,
    Eq, EqEq, Ne, Lt, Le, Gt, Ge, Dollar,
    And, Or, Not,
};

struct Token {
    Tok kind = Tok::End;
    size_t pos = 0;             // offset of the token in the text
    std::string text;
    double number = 0;
    int numberDecimals = 0;
    bool logical = false;
    int32_t julian = 0;
};

class Lexer {
public:
    Lexer(std::string_view text, int centuryStart);

    // The next token; throws xb::Error(Kind::Syntax) on a character that
    // starts none.
    Token next();

private:
    Token word();
    Token number();
    Token quoted(char close);
    Token dateLiteral();
    bool dotted(Token& t);
    [[noreturn]] void fail(size_t at, const std::string& what) const;

    std::string_view s_;
    size_t i_ = 0;
    int centuryStart_;
};

// "syntax error at character N" details shared by lexer and parser.
[[noreturn]] void syntaxError(std::string_view text, size_t at, const std::string& what);

} // namespace xb::expr
