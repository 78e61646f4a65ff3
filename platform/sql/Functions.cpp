/*
 * Provides SQLite user functions named zv_* that give the rewritten statements xBase behaviour,
 * the MACHINE collation, and conversions between Julian days and date text. registerFunctions
 * installs them on one connection. It stores the FunctionSettings pointer as user data, so the
 * caller must keep that object alive while the connection runs statements. settingsOf reads it
 * back for today's date and the century window. Dates pass between functions as 'YYYY-MM-DD' text,
 * and the empty date as an empty string. Text is UTF-8, and lengths and positions are counted in
 * characters through the utf8 helpers.
 */
#include "Functions.h"

#include "Utf8.h"
#include "xbase/CodePage.h"
#include "xbase/Date.h"
#include "xbase/ExprText.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace zv::sql {

namespace {

// ---------------------------------------------------------------- helpers

const FunctionSettings& settingsOf(sqlite3_context* ctx)
{
    // The pointer is the one passed to registerFunctions, shared by every function on that
    // connection.
    return *static_cast<const FunctionSettings*>(sqlite3_user_data(ctx));
}

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

std::string_view textOf(sqlite3_value* v)
{
    // SQLite renders a number as text here. The byte count is read afterwards so it matches that
    // UTF-8 form. A null pointer gives an empty view.
    const unsigned char* t = sqlite3_value_text(v);
    return t ? std::string_view(reinterpret_cast<const char*>(t), size_t(sqlite3_value_bytes(v)))
             : std::string_view();
}

void resultText(sqlite3_context* ctx, const std::string& s)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because s is usually a
    // temporary.
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

// Only spaces are removed, not tabs or line breaks, matching the blank padding of fixed-width
// fields.
std::string_view rtrimmed(std::string_view s)
{
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string_view ltrimmed(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

int32_t today(const FunctionSettings& s)
{
    // A nonzero today setting replaces the clock, so the date functions can be given a fixed day.
    if (s.today) return s.today;
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return xb::julianFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

bool validYmd(int y, int m, int d)
{
    // Days are checked against the Gregorian leap rule: year 2000 has 29 February and year 1900
    // does not.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

std::string numberText(double v)
{
    if (std::isnan(v) || std::isinf(v)) return "*";
    // Whole numbers below 1e15 are printed without decimals, so 3.0 gives "3". Other values are
    // printed with 10 decimals and the trailing zeros and point are removed, so 2.5 gives
    // "2.5000000000" and then "2.5".
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", v);
        return buf;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// A text function asked for more than kMaxTextWidth characters.
void tooWide(sqlite3_context* ctx, const char* function, sqlite3_int64 asked)
{
    const std::string text = std::string(function) + "(): " + std::to_string(asked) + " tegn er mer enn " +
                             std::to_string(kMaxTextWidth) + ", det meste en tekst kan ha";
    // The error names the function and the width asked for.
    sqlite3_result_error(ctx, text.c_str(), -1);
}

// ---------------------------------------------------------------- text functions

void fnRtrim(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0])) return sqlite3_result_null(ctx);
    resultText(ctx, std::string(rtrimmed(textOf(v[0]))));
}

void fnLtrim(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0])) return sqlite3_result_null(ctx);
    resultText(ctx, std::string(ltrimmed(textOf(v[0]))));
}

void fnAlltrim(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0])) return sqlite3_result_null(ctx);
    resultText(ctx, std::string(ltrimmed(rtrimmed(textOf(v[0])))));
}

template <char32_t (*Map)(char32_t)>
void fnCase(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0])) return sqlite3_result_null(ctx);
    std::u32string u = utf8::decode(textOf(v[0]));
    for (auto& c : u) c = Map(c);
    resultText(ctx, utf8::encode(u));
}

void fnLeft(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0]) || isNull(v[1])) return sqlite3_result_null(ctx);
    const sqlite3_int64 n = sqlite3_value_int64(v[1]);
    // n counts characters, not bytes. A count of zero or less gives an empty string rather than
    // NULL.
    resultText(ctx, n <= 0 ? std::string() : utf8::mid(textOf(v[0]), 0, size_t(n)));
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0]) || isNull(v[1])) return sqlite3_result_null(ctx);
    const sqlite3_int64 n = sqlite3_value_int64(v[1]);
    const std::string_view s = textOf(v[0]);
    const size_t len = utf8::length(s);
    if (n <= 0) return resultText(ctx, std::string());
    // The result keeps the last n characters, or the whole text when n is at least its length. For
    // "abcde" and 2, len is 5 and the result starts at index 3, giving "de".
    resultText(ctx, utf8::mid(s, size_t(n) >= len ? 0 : len - size_t(n)));
}

void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** v)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(v[i])) return sqlite3_result_null(ctx);
    const sqlite3_int64 start = sqlite3_value_int64(v[1]);
    // start is 1-based. SUBSTR("abcdef",2,3) calls mid with 1 and 3, giving "bcd". A start below 1
    // or a count of zero or less gives an empty string.
    if (start < 1) return resultText(ctx, std::string());
    if (argc > 2) {
        const sqlite3_int64 n = sqlite3_value_int64(v[2]);
        if (n <= 0) return resultText(ctx, std::string());
        return resultText(ctx, utf8::mid(textOf(v[0]), size_t(start - 1), size_t(n)));
    }
    resultText(ctx, utf8::mid(textOf(v[0]), size_t(start - 1)));
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0])) return sqlite3_result_null(ctx);
    // Trailing blanks count toward the length.
    sqlite3_result_int64(ctx, sqlite3_int64(utf8::length(textOf(v[0]))));
}

// Pads or cuts to n characters; mode 'L' pads on the left, 'C' on both sides.
template <char Mode>
void fnPad(sqlite3_context* ctx, int argc, sqlite3_value** v)
{
    if (isNull(v[0]) || isNull(v[1])) return sqlite3_result_null(ctx);
    const sqlite3_int64 n = sqlite3_value_int64(v[1]);
    // The width limit is checked before the n <= 0 case.
    if (n > kMaxTextWidth) return tooWide(ctx, Mode == 'L' ? "PADL" : Mode == 'C' ? "PADC" : "PADR", n);
    if (n <= 0) return resultText(ctx, std::string());
    std::u32string s = utf8::decode(textOf(v[0]));
    char32_t fill = U' ';
    if (argc > 2 && !isNull(v[2])) {
        const std::u32string f = utf8::decode(textOf(v[2]));
        // Only the first character of the fill text is used. A NULL or empty fill keeps the space.
        if (!f.empty()) fill = f[0];
    }
    const size_t want = size_t(n);
    if (s.size() >= want) {
        // A text already as long as the width is cut to its first n characters, whatever the mode.
        s.resize(want);
    } else {
        const size_t missing = want - s.size();
        // For 'C' the odd character goes on the right. PADC("ab",5) has 3 missing, 1 on the left
        // and 2 on the right, giving " ab  ".
        const size_t left = Mode == 'L' ? missing : Mode == 'C' ? missing / 2 : 0;
        s = std::u32string(left, fill) + s + std::u32string(missing - left, fill);
    }
    resultText(ctx, utf8::encode(s));
}

void fnSpace(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0])) return sqlite3_result_null(ctx);
    const sqlite3_int64 n = sqlite3_value_int64(v[0]);
    if (n > kMaxTextWidth) return tooWide(ctx, "SPACE", n);
    // A negative count gives an empty string.
    resultText(ctx, std::string(size_t(std::max<sqlite3_int64>(n, 0)), ' '));
}

void fnReplicate(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0]) || isNull(v[1])) return sqlite3_result_null(ctx);
    const std::string_view s = textOf(v[0]);
    const sqlite3_int64 n = std::max<sqlite3_int64>(sqlite3_value_int64(v[1]), 0);
    const sqlite3_int64 length = sqlite3_int64(utf8::length(s));
    // The product is checked by division so that a large n cannot overflow. The width reported in
    // the error stops at INT64_MAX. An empty text skips the check.
    if (length > 0 && n > kMaxTextWidth / length)
        return tooWide(ctx, "REPLICATE", n <= INT64_MAX / length ? n * length : INT64_MAX);
    std::string out;
    for (sqlite3_int64 i = 0; i < n; ++i) out += s;
    resultText(ctx, out);
}

// a $ b: a occurs in b. An empty a occurs nowhere.
void fnContains(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0]) || isNull(v[1])) return sqlite3_result_null(ctx);
    const std::string_view a = textOf(v[0]);
    // The search is by bytes and the result is 0 or 1.
    sqlite3_result_int(ctx, !a.empty() && textOf(v[1]).find(a) != std::string_view::npos);
}

// Wildcard matching that steps back to the last % on a mismatch: time in
// proportion to value times pattern, whatever the pattern.
bool likeMatch(const std::u32string& s, const std::u32string& p, char32_t esc)
{
    size_t si = 0, pi = 0;
    size_t starP = std::u32string::npos, starS = 0;
    while (si < s.size()) {
        if (pi < p.size()) {
            // An escape character that ends the pattern is not an escape and is matched as itself.
            const bool escaped = p[pi] == esc && pi + 1 < p.size();
            // A "%" remembers where it stands in the pattern and in the value. It first matches
            // nothing and grows one character on each later mismatch.
            if (!escaped && p[pi] == U'%') {
                starP = ++pi;
                starS = si;
                continue;
            }
            const char32_t want = escaped ? p[pi + 1] : p[pi];
            if ((!escaped && want == U'_') || want == s[si]) {
                ++si;
                pi += escaped ? 2 : 1;
                continue;
            }
        }
        if (starP == std::u32string::npos) return false;
        // On a mismatch, matching restarts just after the last "%" with one more value character
        // taken by it. For "a%c" against "abc", "c" fails at "b", the "%" takes "b", and "c" then
        // matches.
        pi = starP;
        si = ++starS;
    }
    while (pi < p.size() && p[pi] == U'%') ++pi;
    return pi == p.size();
}

} // namespace

// LIKE as xBase reads it: % and _ as wildcards, letter case counts, and the
// trailing blanks of a fixed-width value (and of the pattern) do not.
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** v)
{
    if (isNull(v[0]) || isNull(v[1])) return sqlite3_result_null(ctx);
    // The default escape lies beyond the Unicode range, so by default no pattern character acts as
    // an escape.
    char32_t esc = 0xFFFFFFFF;
    if (argc > 2 && !isNull(v[2])) {
        const std::u32string e = utf8::decode(textOf(v[2]));
        // An ESCAPE that is not exactly one character stops the statement with an error.
        if (e.size() != 1) return sqlite3_result_error(ctx, "ESCAPE må være ett tegn", -1);
        esc = e[0];
    }
    // Trailing blanks of both sides are cut before matching, so a padded field still matches
    // "abc". The characters are compared exactly, so case counts.
    const std::u32string s = utf8::decode(rtrimmed(textOf(v[0])));
    const std::u32string p = utf8::decode(rtrimmed(textOf(v[1])));
    sqlite3_result_int(ctx, likeMatch(s, p, esc));
}

namespace {

// ---------------------------------------------------------------- values

void fnEmpty(sqlite3_context* ctx, int, sqlite3_value** v)
{
    switch (sqlite3_value_type(v[0])) {
    // NULL counts as not empty. Zero numbers, zero-length blobs and text made only of blanks, tabs
    // and line breaks count as empty.
    case SQLITE_NULL: sqlite3_result_int(ctx, 0); return;
    case SQLITE_INTEGER: sqlite3_result_int(ctx, sqlite3_value_int64(v[0]) == 0); return;
    case SQLITE_FLOAT: sqlite3_result_int(ctx, sqlite3_value_double(v[0]) == 0.0); return;
    case SQLITE_BLOB: sqlite3_result_int(ctx, sqlite3_value_bytes(v[0]) == 0); return;
    default: {
        const std::string_view s = textOf(v[0]);
        sqlite3_result_int(ctx, s.find_first_not_of(" \t\r\n") == std::string_view::npos);
    }
    }
}

void fnStr(sqlite3_context* ctx, int argc, sqlite3_value** v)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(v[i])) return sqlite3_result_null(ctx);
    const double x = sqlite3_value_double(v[0]);
    // The width defaults to 10 and is clamped to 0..255. The decimals default to 0 and are clamped
    // to 0..kMaxDecimals.
    const int len = argc > 1 ? int(std::clamp<sqlite3_int64>(sqlite3_value_int64(v[1]), 0, 255)) : 10;
    const int dec = argc > 2 ? int(std::clamp<sqlite3_int64>(sqlite3_value_int64(v[2]), 0, kMaxDecimals)) : 0;
    // Decimals give way first; a number whose whole part does not fit is stars.
    for (int d = dec; d >= 0; --d) {
        char buf[400];
        // STR(123.456,5,2) gives "123.46", which is 6 wide, so the loop tries 1 decimal and
        // returns "123.5". STR(123456,3) never fits and gives "***".
        std::snprintf(buf, sizeof buf, "%.*f", d, x);
        std::string s = buf;
        // A small negative value that rounds to zero would otherwise print as "-0".
        if (s == "-0") s = "0";
        if (int(s.size()) <= len) return resultText(ctx, std::string(size_t(len) - s.size(), ' ') + s);
    }
    resultText(ctx, std::string(size_t(len), '*'));
}

void fnNumText(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0])) return sqlite3_result_null(ctx);
    if (sqlite3_value_type(v[0]) == SQLITE_INTEGER)
        return resultText(ctx, std::to_string(sqlite3_value_int64(v[0])));
    resultText(ctx, numberText(sqlite3_value_double(v[0])));
}

void fnVal(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0])) return sqlite3_result_null(ctx);
    // A value that is already a number is returned unchanged.
    if (sqlite3_value_type(v[0]) == SQLITE_INTEGER || sqlite3_value_type(v[0]) == SQLITE_FLOAT)
        return sqlite3_result_value(ctx, v[0]);
    // Leading blanks, a sign, digits and one decimal point; reading stops at the first other character.
    const std::string_view s = ltrimmed(textOf(v[0]));
    size_t i = 0;
    std::string num;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) num.push_back(s[i++]);
    bool dot = false, digits = false;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || (s[i] == '.' && !dot))) {
        if (s[i] == '.') dot = true;
        else digits = true;
        num.push_back(s[i++]);
    }
    // A text with no digits gives 0. This covers "abc", "" and a lone ".".
    if (!digits) return sqlite3_result_int(ctx, 0);
    if (!dot) {
        try {
            // VAL("  -12abc") reads "-12" and returns an integer. If the digits are too large for
            // stoll, the exception falls through to the double path.
            return sqlite3_result_int64(ctx, std::stoll(num));
        } catch (...) {
        }
    }
    sqlite3_result_double(ctx, std::strtod(num.c_str(), nullptr));
}

void fnMod(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0]) || isNull(v[1])) return sqlite3_result_null(ctx);
    if (sqlite3_value_type(v[0]) == SQLITE_INTEGER && sqlite3_value_type(v[1]) == SQLITE_INTEGER) {
        const sqlite3_int64 a = sqlite3_value_int64(v[0]), b = sqlite3_value_int64(v[1]);
        if (b == 0) return sqlite3_result_null(ctx);
        sqlite3_int64 r = a % b;
        // MOD(-7,3): C++ gives -1, and since the signs differ 3 is added, giving 2.
        if (r != 0 && ((r < 0) != (b < 0))) r += b;   // the sign of the divisor, as xBase gives it
        return sqlite3_result_int64(ctx, r);
    }
    const double a = sqlite3_value_double(v[0]), b = sqlite3_value_double(v[1]);
    if (b == 0) return sqlite3_result_null(ctx);
    // Floor division gives the result the sign of the divisor here too: MOD(-7.5,2) is -7.5 -
    // 2*floor(-3.75), which is 0.5. A zero divisor gives NULL in both branches.
    sqlite3_result_double(ctx, a - b * std::floor(a / b));
}

// ROUND as the expression engine rounds (half away from zero on the
// number's shortest decimal form); more places than a double holds are an
// error, never digits made up or a silent cut.
void fnRound(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0]) || isNull(v[1])) return sqlite3_result_null(ctx);
    const double places = sqlite3_value_double(v[1]);
    if (places > xb::expr::kMaxRoundDecimals)
        return sqlite3_result_error(ctx, "ROUND() tar høyst 15 desimaler", -1);
    // A fractional places value is truncated by int(). Values below -30 are held at -30.
    const int decimals = places < -30 ? -30 : int(places);
    // An integer rounded to zero or more places cannot change, so it is returned as it is.
    if (sqlite3_value_type(v[0]) == SQLITE_INTEGER && decimals >= 0) return sqlite3_result_value(ctx, v[0]);
    sqlite3_result_double(ctx, xb::expr::roundHalfAway(sqlite3_value_double(v[0]), decimals));
}

void fnPower(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0]) || isNull(v[1])) return sqlite3_result_null(ctx);
    // The result is always a double, even for two integer arguments.
    sqlite3_result_double(ctx, std::pow(sqlite3_value_double(v[0]), sqlite3_value_double(v[1])));
}

// ---------------------------------------------------------------- dates

// -1: no date; 0: the empty date; else the Julian day.
int32_t dateOf(sqlite3_value* v) { return julianFromIso(textOf(v)); }

// The empty date becomes an empty string through isoFromJulian.
void resultDate(sqlite3_context* ctx, int32_t jd) { resultText(ctx, isoFromJulian(jd)); }

void fnDtos(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0])) return sqlite3_result_null(ctx);
    const int32_t jd = dateOf(v[0]);
    if (jd < 0) return sqlite3_result_error(ctx, "DTOS() trenger en dato", -1);
    // The empty date gives eight blanks, the width of a YYYYMMDD result.
    if (jd == xb::kEmptyDate) return resultText(ctx, "        ");
    int y, m, d;
    xb::ymdFromJulian(jd, y, m, d);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    resultText(ctx, buf);
}

void fnDtoc(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0])) return sqlite3_result_null(ctx);
    const int32_t jd = dateOf(v[0]);
    if (jd < 0) return sqlite3_result_error(ctx, "DTOC() trenger en dato", -1);
    if (jd == xb::kEmptyDate) return resultText(ctx, "  /  /    ");
    int y, m, d;
    xb::ymdFromJulian(jd, y, m, d);
    char buf[48];
    // The order is month, day, year. The empty date gives the blank mask of that same form.
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, d, y);
    resultText(ctx, buf);
}

template <int Part>
void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0])) return sqlite3_result_null(ctx);
    const int32_t jd = dateOf(v[0]);
    if (jd < 0) return sqlite3_result_error(ctx, "YEAR(), MONTH() og DAY() trenger en dato", -1);
    // For the empty date every part is 0. Part selects 0 for year, 1 for month and 2 for day.
    if (jd == xb::kEmptyDate) return sqlite3_result_int(ctx, 0);
    int y, m, d;
    xb::ymdFromJulian(jd, y, m, d);
    sqlite3_result_int(ctx, Part == 0 ? y : Part == 1 ? m : d);
}

void fnDate(sqlite3_context* ctx, int argc, sqlite3_value** v)
{
    // With no arguments the result is today's date. That is why this form is registered as not
    // deterministic.
    if (argc == 0) return resultDate(ctx, today(settingsOf(ctx)));
    for (int i = 0; i < 3; ++i)
        if (isNull(v[i])) return sqlite3_result_null(ctx);
    const int y = sqlite3_value_int(v[0]), m = sqlite3_value_int(v[1]), d = sqlite3_value_int(v[2]);
    if (!validYmd(y, m, d)) return sqlite3_result_error(ctx, "DATE(): ugyldig dato", -1);
    resultDate(ctx, xb::julianFromYmd(y, m, d));
}

void fnCtod(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0])) return sqlite3_result_null(ctx);
    const FunctionSettings& s = settingsOf(ctx);
    // When no century start is set, the window starts ten years before the current year.
    int start = s.centuryStart;
    if (!start) {
        int y, m, d;
        xb::ymdFromJulian(today(s), y, m, d);
        start = y - 10;
    }
    resultDate(ctx, julianFromCtod(textOf(v[0]), start));
}

void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0]) || isNull(v[1])) return sqlite3_result_null(ctx);
    const int32_t jd = dateOf(v[0]);
    if (jd < 0) return sqlite3_result_error(ctx, "ugyldig dato i regning med datoer", -1);
    // The empty date plus any number of days stays empty.
    if (jd == xb::kEmptyDate) return resultText(ctx, "");
    resultDate(ctx, jd + int32_t(sqlite3_value_int64(v[1])));
}

void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0]) || isNull(v[1])) return sqlite3_result_null(ctx);
    const int32_t a = dateOf(v[0]), b = dateOf(v[1]);
    if (a < 0 || b < 0) return sqlite3_result_error(ctx, "ugyldig dato i regning med datoer", -1);
    // A difference involving the empty date is NULL, not an error.
    if (a == xb::kEmptyDate || b == xb::kEmptyDate) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, sqlite3_int64(a) - b);
}

// + where the rewriter could not see the types (a parameter on one side).
void fnPlus(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (isNull(v[0]) || isNull(v[1])) return sqlite3_result_null(ctx);
    // sqlite3_value_numeric_type applies numeric affinity, so text such as '12' counts as a number
    // here.
    const int ta = sqlite3_value_numeric_type(v[0]) , tb = sqlite3_value_numeric_type(v[1]);
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT, nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    if (na && nb) {
        if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER)
            return sqlite3_result_int64(ctx, sqlite3_value_int64(v[0]) + sqlite3_value_int64(v[1]));
        return sqlite3_result_double(ctx, sqlite3_value_double(v[0]) + sqlite3_value_double(v[1]));
    }
    // Two non-numbers are concatenated. One number and one non-number are read as a date plus a
    // number of days, in either order.
    if (!na && !nb) return resultText(ctx, std::string(textOf(v[0])) + std::string(textOf(v[1])));
    sqlite3_value* date = na ? v[1] : v[0];
    sqlite3_value* days = na ? v[0] : v[1];
    const int32_t jd = dateOf(date);
    if (jd < 0) return sqlite3_result_error(ctx, "+ kan ikke brukes mellom tekst og tall", -1);
    if (jd == xb::kEmptyDate) return resultText(ctx, "");
    resultDate(ctx, jd + int32_t(sqlite3_value_int64(days)));
}

// ---------------------------------------------------------------- collation

// Weight of each Unicode character below U+10000 in the MACHINE order.
const std::vector<uint16_t>& weights()
{
    // The table is built once on first use. C++ static initialization makes that first build
    // happen only once even across threads.
    static const std::vector<uint16_t> w = [] {
        std::vector<uint16_t> t(0x10000);
        // Every character starts with a weight above 0xFF, so any character that CP850 has sorts
        // before the rest.
        for (uint32_t c = 0; c < 0x10000; ++c) t[c] = uint16_t(std::min<uint32_t>(0x100 + c, 0xFFFF));
        for (int b = 0; b < 256; ++b) {
            const char32_t u = xb::toUnicode(uint8_t(b), xb::CodePage::Cp850);
            // Each character that CP850 can hold gets its byte value as weight, so MACHINE order
            // is CP850 byte order for those characters.
            if (u < 0x10000) t[u] = uint16_t(b);
        }
        return t;
    }();
    return w;
}

// Walks a UTF-8 string and returns one collation weight per character.
struct Reader {
    std::string_view s;
    size_t i = 0;
    bool done() const { return i >= s.size(); }
    uint32_t next()
    {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) { ++i; return c; }
        // A lead byte whose sequence would run past the end is read as a single byte. Continuation
        // bytes are masked without checking that they are continuation bytes.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (i + size_t(extra) >= s.size()) extra = 0;
        uint32_t cp = extra ? c & (0x3F >> extra) : c;
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        i += size_t(extra) + 1;
        // Characters above U+FFFF weigh 0x10000 plus their code point, which puts them after every
        // table weight.
        return cp < 0x10000 ? weights()[cp] : 0x10000 + cp;
    }
};

int machineCollation(void*, int na, const void* a, int nb, const void* b)
{
    return compareMachine(std::string_view(static_cast<const char*>(a), size_t(na)),
                          std::string_view(static_cast<const char*>(b), size_t(nb)));
}

} // namespace

int compareMachine(std::string_view a, std::string_view b)
{
    // Trailing blanks are removed first, so "ab" and "ab  " compare equal.
    a = rtrimmed(a);
    b = rtrimmed(b);
    // Equal leading bytes weigh the same; start where they part.
    size_t same = 0;
    const size_t n = std::min(a.size(), b.size());
    while (same < n && a[same] == b[same]) ++same;
    while (same > 0 && (static_cast<unsigned char>(a[same - 1]) >= 0x80)) --same;  // back to a character start
    Reader ra{a, same}, rb{b, same};
    while (!ra.done() || !rb.done()) {
        // The shorter side is read as spaces. "ab" against "ab c" compares a space with a space
        // and then a space with "c".
        const uint32_t wa = ra.done() ? uint32_t(' ') : ra.next();
        const uint32_t wb = rb.done() ? uint32_t(' ') : rb.next();
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    return 0;
}

std::string isoFromJulian(int32_t julian)
{
    if (julian == xb::kEmptyDate) return {};
    int y, m, d;
    xb::ymdFromJulian(julian, y, m, d);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

int32_t julianFromIso(std::string_view iso)
{
    // An empty or all-blank text is the empty date.
    if (iso.empty() || rtrimmed(iso).empty()) return xb::kEmptyDate;
    // Only the first ten characters are checked. Anything after them is not looked at.
    if (iso.size() < 10 || iso[4] != '-' || iso[7] != '-') return -1;
    int parts[3] = {0, 0, 0};
    const size_t at[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k) {
        for (size_t j = 0; j < len[k]; ++j) {
            const char c = iso[at[k] + j];
            if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
            parts[k] = parts[k] * 10 + (c - '0');
        }
    }
    // Form and digits can pass and the day can still not exist. That case also gives -1.
    if (!validYmd(parts[0], parts[1], parts[2])) return -1;
    return xb::julianFromYmd(parts[0], parts[1], parts[2]);
}

int32_t julianFromCtod(std::string_view text, int centuryStart)
{
    // Unlike julianFromIso, every failure here gives the empty date rather than -1, so zv_ctod
    // never raises an error.
    std::string_view s = ltrimmed(rtrimmed(text));
    // A leading "^" selects the strict year-month-day form.
    if (!s.empty() && s[0] == '^') {
        const int32_t jd = julianFromIso(s.substr(1, 10));
        return jd < 0 ? xb::kEmptyDate : jd;
    }
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        // Each part takes at most 4 digits. A fifth digit then fails the separator check that
        // follows.
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && digits[k] < 4) {
            parts[k] = parts[k] * 10 + (s[i] - '0');
            ++digits[k];
            ++i;
        }
        if (digits[k] == 0) return xb::kEmptyDate;
        if (k < 2) {
            if (i >= s.size() || (s[i] != '/' && s[i] != '.' && s[i] != '-')) return xb::kEmptyDate;
            ++i;
        }
    }
    // The whole text must be used up, and month and day may have at most two digits.
    if (i != s.size() || digits[0] > 2 || digits[1] > 2) return xb::kEmptyDate;
    int year = parts[2];
    if (digits[2] <= 2) {
        // A year of one or two digits is placed in the hundred years that begin at centuryStart.
        // With a start of 1950, "49" becomes 2049 and "50" becomes 1950.
        const int base = centuryStart - centuryStart % 100;
        year = base + year;
        if (year < centuryStart) year += 100;
    }
    // The order is month, day, year, so parts[0] is the month.
    if (!validYmd(year, parts[0], parts[1])) return xb::kEmptyDate;
    return xb::julianFromYmd(year, parts[0], parts[1]);
}

void registerFunctions(sqlite3* db, const FunctionSettings* settings)
{
    struct Def {
        const char* name;
        int args;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        bool deterministic;
    };
    // Each name and argument count is a separate SQLite function, so zv_str with 1, 2 and 3
    // arguments are three entries sharing one implementation. zv_date with no arguments and
    // zv_ctod depend on the clock or the settings and are not marked deterministic.
    static const Def defs[] = {
        {"zv_rtrim", 1, fnRtrim, true},
        {"zv_ltrim", 1, fnLtrim, true},
        {"zv_alltrim", 1, fnAlltrim, true},
        {"zv_upper", 1, fnCase<utf8::upper>, true},
        {"zv_lower", 1, fnCase<utf8::lower>, true},
        {"zv_left", 2, fnLeft, true},
        {"zv_right", 2, fnRight, true},
        {"zv_substr", 2, fnSubstr, true},
        {"zv_substr", 3, fnSubstr, true},
        {"zv_len", 1, fnLen, true},
        {"zv_padr", 2, fnPad<'R'>, true},
        {"zv_padr", 3, fnPad<'R'>, true},
        {"zv_padl", 2, fnPad<'L'>, true},
        {"zv_padl", 3, fnPad<'L'>, true},
        {"zv_padc", 2, fnPad<'C'>, true},
        {"zv_padc", 3, fnPad<'C'>, true},
        {"zv_space", 1, fnSpace, true},
        {"zv_replicate", 2, fnReplicate, true},
        {"zv_contains", 2, fnContains, true},
        {"zv_like", 2, likeFunction, true},
        {"zv_like", 3, likeFunction, true},
        {"zv_empty", 1, fnEmpty, true},
        {"zv_str", 1, fnStr, true},
        {"zv_str", 2, fnStr, true},
        {"zv_str", 3, fnStr, true},
        {"zv_numtext", 1, fnNumText, true},
        {"zv_val", 1, fnVal, true},
        {"zv_mod", 2, fnMod, true},
        {"zv_round", 2, fnRound, true},
        {"zv_power", 2, fnPower, true},
        {"zv_dtos", 1, fnDtos, true},
        {"zv_dtoc", 1, fnDtoc, true},
        {"zv_year", 1, fnDatePart<0>, true},
        {"zv_month", 1, fnDatePart<1>, true},
        {"zv_day", 1, fnDatePart<2>, true},
        {"zv_date", 0, fnDate, false},
        {"zv_date", 3, fnDate, true},
        {"zv_ctod", 1, fnCtod, false},
        {"zv_dateadd", 2, fnDateAdd, true},
        {"zv_datediff", 2, fnDateDiff, true},
        {"zv_plus", 2, fnPlus, true},
    };
    for (const Def& d : defs) {
        // SQLITE_DETERMINISTIC lets SQLite use a function in indexes and evaluate a call once for
        // constant arguments.
        const int flags = SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, d.name, d.args, flags, const_cast<FunctionSettings*>(settings), d.fn,
                                   nullptr, nullptr, nullptr);
    }
    // The collation uses compareMachine, so trailing blanks are ignored and characters follow the
    // CP850 weight order.
    sqlite3_create_collation_v2(db, "MACHINE", SQLITE_UTF8, nullptr, machineCollation, nullptr);
    // MACHINE finds texts equal whose lengths differ (trailing blanks); the join
    // Bloom filters of SQLite 3.38-3.40 hash a text's length and would drop such
    // matches, so they are turned off (the tests join padded to unpadded values).
    constexpr int kBloomFilter = 0x00080000;
    // The mask lists optimizations to turn off for this connection only. Only the bloom filter bit
    // is set, so all other optimizations stay on.
    sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, db, kBloomFilter);
}

} // namespace zv::sql
