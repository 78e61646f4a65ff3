/*
 * Cuts a statement into tokens in one left-to-right pass and holds the error routine every stage
 * throws through. At each position lex tries the token kinds in a fixed order. A '.' can begin a
 * number, a dot-word such as .AND. or a qualifier after a name; these are told apart by whether an
 * identifier ends right before it. Tokens keep byte offsets, and failAt turns an offset into a
 * character count only when it builds a message.
 */
#include "DialectLexer.h"

#include "Error.h"
#include "Utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <set>

namespace zv::sql::dialect {

// The cast to unsigned char keeps the bytes of multibyte UTF-8 characters from reaching toupper as
// negative values.
std::string upperAscii(std::string_view s)
{
    std::string u(s);
    for (auto& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

std::string lowerAscii(std::string_view s)
{
    std::string u(s);
    for (auto& c : u) c = char(std::tolower(static_cast<unsigned char>(c)));
    return u;
}

// A negative `pos` is treated as 0, both for the count and for the snippet.
void failAt(std::string_view text, int pos, const std::string& what)
{
    // Positions are counted in characters for the user.
    const int charPos = int(utf8::length(text.substr(0, size_t(std::max(pos, 0)))));
    // The snippet is at most 24 bytes of the text from `pos` on.
    std::string near = std::string(text.substr(size_t(std::max(pos, 0)), 24));
    while (!near.empty() && (static_cast<unsigned char>(near.back()) & 0xC0) == 0x80) near.pop_back();
    if (!near.empty() && (static_cast<unsigned char>(near.back()) & 0x80)) near.pop_back();
    // The message counts from 1, while the Error carries the 0-based character position.
    std::string msg = "Feil i SQL ved posisjon " + std::to_string(charPos + 1) + ": " + what;
    if (!near.empty()) msg += " (ved \"" + near + "\")";
    throw Error(msg, charPos);
}

namespace {

bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Returns "yyyy-mm-dd" with zero padding, an empty string for a blank date, and nullopt for
// anything else.
std::optional<std::string> dateLiteral(std::string_view body)
{
    // {^yyyy-mm-dd[ time]} (also with '/' or '.'), {} and { / / } are read.
    std::string b;
    // Spaces are removed first, so { / / } matches "//" and any spacing around the parts is
    // accepted.
    for (char c : body) if (c != ' ') b.push_back(c);
    if (b.empty() || b == "//" || b == "^" || b == "--" || b == "..") return std::string();
    if (b[0] != '^') return std::nullopt;
    int y = 0, m = 0, d = 0;
    char s1 = 0, s2 = 0;
    size_t i = 1;
    // Reads at most maxDigits digits and fails on none; a year longer than four digits leaves a
    // digit where the separator should be.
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
    // A separator must follow each of year and month; i >= size means the text ended too early.
    if (!num(y, 4) || i >= b.size()) return std::nullopt;
    s1 = b[i++];
    if (!num(m, 2) || i >= b.size()) return std::nullopt;
    s2 = b[i++];
    if (!num(d, 2)) return std::nullopt;
    // Both separators must be the same character: "-", "/" or ".".
    if (s1 != s2 || (s1 != '-' && s1 != '/' && s1 != '.')) return std::nullopt;
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12 || d < 1 || d > days[m - 1]) return std::nullopt;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m == 2 && d == 29 && !leap) return std::nullopt;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return std::string(buf);
}

} // namespace

std::vector<Token> lex(std::string_view s)
{
    // The length is checked before any token is built; the message states the limit in thousands.
    if (s.size() > kMaxStatementLength)
        throw Error("Spørringen er for lang (mer enn " + std::to_string(kMaxStatementLength / 1000) + " 000 tegn)");
    std::vector<Token> out;
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        const int pos = int(i);
        if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
        // `&&` drops the rest of the line; a single '&' falls through and fails as an unknown
        // character.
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
        // ".5" is a number, but a dot right after an identifier is left to the qualifier branch,
        // so "x.5" becomes x, ".", 5.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
             !(out.size() && out.back().kind == Tok::Ident && out.back().pos + int(out.back().text.size()) == pos))) {
            size_t j = i;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            // A fraction needs a digit after the dot, so "1." leaves the dot as its own token.
            if (j < s.size() && s[j] == '.' && j + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[j + 1]))) {
                ++j;
                while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            }
            // An exponent needs a digit after e, or a sign and then a digit: "2E-3" is read, while
            // "1e" stops before the e.
            if (j < s.size() && (s[j] == 'e' || s[j] == 'E') && j + 1 < s.size() &&
                (std::isdigit(static_cast<unsigned char>(s[j + 1])) ||
                 ((s[j + 1] == '-' || s[j + 1] == '+') && j + 2 < s.size() && std::isdigit(static_cast<unsigned char>(s[j + 2]))))) {
                j += 2;
                while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            }
            // A number running into a letter, such as "12abc" or "1e", is refused rather than
            // split.
            if (j < s.size() && isIdentStart(s[j])) failAt(s, pos, "ugyldig tall");
            out.push_back({Tok::Number, std::string(s.substr(i, j - i)), pos});
            i = j;
            continue;
        }
        if (c == '\'' || c == '"' || c == '[') {
            // xBase strings have no escapes: a string ends at its first closing delimiter.
            const char close = c == '[' ? ']' : c;
            // No escapes: the first closing delimiter ends the string, so 'it''s' lexes as two
            // strings.
            const size_t j = s.find(close, i + 1);
            if (j == std::string_view::npos) failAt(s, pos, "tekst uten avsluttende " + std::string(1, close));
            out.push_back({Tok::String, std::string(s.substr(i + 1, j - i - 1)), pos});
            i = j + 1;
            continue;
        }
        if (c == '{') {
            const size_t j = s.find('}', i + 1);
            if (j == std::string_view::npos) failAt(s, pos, "dato uten avsluttende }");
            auto iso = dateLiteral(s.substr(i + 1, j - i - 1));
            if (!iso) failAt(s, pos, "ugyldig dato; skriv {^åååå-mm-dd}");
            out.push_back({Tok::Date, *iso, pos});
            i = j + 1;
            continue;
        }
        // A dot right after an identifier is always a qualifier, so t.name keeps its dot and no
        // dot-word is read there.
        if (c == '.') {
            const bool qualifier = !out.empty() && out.back().kind == Tok::Ident &&
                                   out.back().pos + int(out.back().text.size()) == pos;
            if (!qualifier) {
                size_t j = i + 1;
                while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
                // Only letters may stand between the two dots, and at least one.
                if (j < s.size() && s[j] == '.' && j > i + 1) {
                    const std::string w = upperAscii(s.substr(i + 1, j - i - 1));
                    static const std::set<std::string> words = {"T", "F", "Y", "N", "AND", "OR", "NOT", "NULL"};
                    if (words.count(w)) {
                        // .Y. and .N. are stored as T and F, so later stages see only the two
                        // truth words.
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
        // A '?' may stand alone and gives an empty name; ':' needs a name.
        if (c == '?' || c == ':') {
            size_t j = i + 1;
            while (j < s.size() && isIdentChar(s[j])) ++j;
            if (c == ':' && j == i + 1) failAt(s, pos, "parameter uten navn");
            out.push_back({Tok::Param, std::string(s.substr(i + 1, j - i - 1)), pos});
            i = j;
            continue;
        }
        // Two-character operators are tried before single ones, so "<=" is not read as "<" then
        // "=".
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
        failAt(s, pos, std::string("ukjent tegn '") + c + "'");
    }
    // End carries the text's length, so a fault at the end points just past the last character.
    out.push_back({Tok::End, "", int(s.size())});
    return out;
}

} // namespace zv::sql::dialect
