// The first stage of the dialect rewriter (Dialect.h): a statement's text cut
// into tokens. Strings have no escapes (a string ends at its first closing
// delimiter: ', " or ]); `&&` starts a comment to the end of the line; dates
// are written {^yyyy-mm-dd}; .T. .F. .AND. .OR. .NOT. .NULL. are words.
//
// Every stage reports a fault through failAt(), which throws zv::sql::Error
// with a Norwegian text naming the character position and the text there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zv::sql::dialect {

// The longest statement the rewriter reads, in bytes. The program's own
// statements and stored reports stay far below it; a longer text is refused
// before any work is done on it.
constexpr size_t kMaxStatementLength = 100000;

enum class Tok { Ident, Number, String, Date, DotWord, Param, Op, End };

struct Token {
    Tok kind = Tok::End;
    std::string text;   // Ident as written; String/Date value; DotWord upper case; Param name; Op
    int pos = 0;        // byte offset in the statement
};

// The tokens of `text`, ending with one Tok::End. Throws zv::sql::Error
// (also for a text longer than kMaxStatementLength).
std::vector<Token> lex(std::string_view text);

// Throws zv::sql::Error: "Feil i SQL ved posisjon N: <what> (ved "...")".
// `pos` is a byte offset into `text`; the message counts characters.
[[noreturn]] void failAt(std::string_view text, int pos, const std::string& what);

std::string upperAscii(std::string_view s);
std::string lowerAscii(std::string_view s);

} // namespace zv::sql::dialect
