/*
 * Implements the built-in functions of the expression language. Each fnX reads its
 * already-evaluated arguments from an array and writes one Val. Any new text goes into memory the
 * Frame hands out through allocate() or keep(), so results are views rather than owned strings.
 * The kBuiltins table ties each upper-case name to its argument-count range, its argument and
 * result kind codes, its implementation, an optional rule for the widest text the call can yield
 * when some arguments are constants, and a null-aware flag. findBuiltin() looks names up in that
 * table, and defaultText() renders any value as text for padding and TRANSFORM.
 */
#include "ExprBuiltins.h"

#include "ExprText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace xb::expr {

namespace {

using T = Value::Type;

// Longest text a function may build.
constexpr double kMaxText = 16 * 1024 * 1024;

// Truncates toward zero and clamps to the int range, so 3.9 gives 3, -3.9 gives -3 and 1e12 gives
// INT_MAX; a NaN fails the first test and becomes INT_MIN.
int toInt(double v)
{
    if (!(v > INT_MIN)) return INT_MIN;
    if (!(v < INT_MAX)) return INT_MAX;
    return int(v);
}

// Raises a value error above 16 MiB; negative values and NaN give 0, and fractions are dropped.
size_t checkedLength(double n)
{
    if (n > kMaxText) valueError("teksten blir for lang");
    return n > 0 ? size_t(n) : 0;
}

// A nonzero today in the settings overrides the system date.
int32_t today(const Frame& f) { return f.settings.today ? f.settings.today : systemToday(); }

// A nonzero setting wins; otherwise the century window starts ten years before the current year,
// so a current year Y gives Y-10.
int centuryStart(const Frame& f)
{
    if (f.settings.centuryStart) return f.settings.centuryStart;
    int y, m, d;
    ymdFromJulian(today(f), y, m, d);
    return y - 10;
}

// Copies the text byte by byte through a 256-entry table into frame memory; empty input returns an
// empty view without allocating.
std::string_view mapped(Frame& f, std::string_view s, const uint8_t* table)
{
    if (s.empty()) return {};
    char* p = f.allocate(s.size());
    for (size_t i = 0; i < s.size(); ++i) p[i] = char(table[uint8_t(s[i])]);
    return {p, s.size()};
}

// EMPTY() counts tab, carriage return and line feed as blank, while the trim helpers below strip
// spaces only.
bool blankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Returns a view into the same text, so no copy is made.
std::string_view rtrim(std::string_view s)
{
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

std::string_view ltrim(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

// ---- text ----

void fnUpper(Frame& f, const Val* a, int, Val& out) { out = Val::chars(mapped(f, a[0].str, upperTable(f.settings.codePage))); }
void fnLower(Frame& f, const Val* a, int, Val& out) { out = Val::chars(mapped(f, a[0].str, lowerTable(f.settings.codePage))); }
void fnRtrim(Frame&, const Val* a, int, Val& out) { out = Val::chars(rtrim(a[0].str)); }
void fnLtrim(Frame&, const Val* a, int, Val& out) { out = Val::chars(ltrim(a[0].str)); }
// Only spaces are stripped, so tabs or line ends at either edge stay.
void fnAlltrim(Frame&, const Val* a, int, Val& out) { out = Val::chars(ltrim(rtrim(a[0].str))); }

// Positions are 1-based; a start of 0 is read as 1, and a start past the end gives empty text.
void fnSubstr(Frame&, const Val* a, int n, Val& out)
{
    const std::string_view s = a[0].str;
    long start = toInt(a[1].num);
    // A negative start counts from the end: -2 on "ABCDE" gives 5-2+1 = 4, so the result is "DE";
    // a start more negative than the length clamps to 1.
    if (start < 0) start = std::max<long>(1, long(s.size()) + start + 1);
    if (start == 0) start = 1;
    if (size_t(start) > s.size()) {
        out = Val::chars({});
        return;
    }
    const std::string_view rest = s.substr(size_t(start - 1));
    // Without a count the rest of the text from start is returned.
    if (n < 3) {
        out = Val::chars(rest);
        return;
    }
    const int count = toInt(a[2].num);
    // substr clamps a count larger than what is left, so SUBSTR("ABC",2,10) gives "BC".
    out = Val::chars(count <= 0 ? std::string_view() : rest.substr(0, size_t(count)));
}

// A count of zero or less gives empty text; a count beyond the length gives the whole text, as
// substr clamps it.
void fnLeft(Frame&, const Val* a, int, Val& out)
{
    const int count = toInt(a[1].num);
    out = Val::chars(count <= 0 ? std::string_view() : a[0].str.substr(0, size_t(count)));
}

void fnRight(Frame&, const Val* a, int, Val& out)
{
    const std::string_view s = a[0].str;
    const int count = toInt(a[1].num);
    // RIGHT("ABCDE",2) takes the last 2 bytes, "DE"; a count at or above the length returns the
    // text unchanged.
    out = Val::chars(count <= 0 ? std::string_view() : size_t(count) >= s.size() ? s : s.substr(s.size() - size_t(count)));
}

void fnLen(Frame&, const Val* a, int, Val& out) { out = Val::number(double(a[0].str.size())); }

// The product is checked in double before the size_t multiplication, so a long unit times a large
// count raises an error instead of wrapping; REPLICATE("ab",3) gives "ababab".
std::string_view repeated(Frame& f, std::string_view unit, double times)
{
    const size_t n = checkedLength(times);
    if (unit.empty() || n == 0) return {};
    if (double(unit.size()) * double(n) > kMaxText) valueError("teksten blir for lang");
    char* p = f.allocate(unit.size() * n);
    for (size_t i = 0; i < n; ++i) std::memcpy(p + i * unit.size(), unit.data(), unit.size());
    return {p, unit.size() * n};
}

void fnSpace(Frame& f, const Val* a, int, Val& out) { out = Val::chars(repeated(f, " ", a[0].num)); }
void fnReplicate(Frame& f, const Val* a, int, Val& out) { out = Val::chars(repeated(f, a[0].str, a[1].num)); }

// side: 'L' pads on the left, 'R' on the right, 'C' on both.
void pad(Frame& f, const Val* a, int n, Val& out, char side)
{
    // Numbers, dates, logicals and nulls are padded as their defaultText form.
    const std::string_view s = defaultText(f, a[0]);
    const size_t width = checkedLength(a[1].num);
    // The fill is the first byte of the third argument; a missing or empty one means a space.
    const char fill = n > 2 && !a[2].str.empty() ? a[2].str[0] : ' ';
    // Text already as wide as the target is cut on the right whatever the side, so
    // PADL("abcdef",3) gives "abc".
    if (s.size() >= width) {
        out = Val::chars(s.substr(0, width));
        return;
    }
    char* p = f.allocate(width);
    const size_t gap = width - s.size();
    // Centering puts the odd fill byte on the right: PADC("ab",5) has a gap of 3, 1 before and 2
    // after, giving " ab  ".
    const size_t before = side == 'L' ? gap : side == 'R' ? 0 : gap / 2;
    std::fill_n(p, width, fill);
    std::copy(s.begin(), s.end(), p + before);
    out = Val::chars({p, width});
}

void fnPadl(Frame& f, const Val* a, int n, Val& out) { pad(f, a, n, out, 'L'); }
void fnPadr(Frame& f, const Val* a, int n, Val& out) { pad(f, a, n, out, 'R'); }
void fnPadc(Frame& f, const Val* a, int n, Val& out) { pad(f, a, n, out, 'C'); }

// Finds the n-th occurrence and returns its 1-based position, or 0 if it does not occur.
void fnAt(Frame&, const Val* a, int n, Val& out)
{
    const std::string_view needle = a[0].str, hay = a[1].str;
    const int occurrence = n > 2 ? toInt(a[2].num) : 1;
    size_t pos = std::string_view::npos;
    if (!needle.empty() && occurrence >= 1) {
        size_t from = 0;
        for (int k = 0; k < occurrence; ++k) {
            pos = hay.find(needle, from);
            if (pos == std::string_view::npos) break;
            // Searching resumes one byte after a match, so occurrences may overlap:
            // AT("aa","aaaa",2) gives 2.
            from = pos + 1;
        }
    }
    out = Val::number(pos == std::string_view::npos ? 0 : double(pos + 1));
}

// Searches from the end for the n-th occurrence counted backwards: RAT("a","banana") gives 6 and
// RAT("a","banana",2) gives 4.
void fnRat(Frame&, const Val* a, int n, Val& out)
{
    const std::string_view needle = a[0].str, hay = a[1].str;
    const int occurrence = n > 2 ? toInt(a[2].num) : 1;
    double found = 0;
    if (!needle.empty() && occurrence >= 1 && needle.size() <= hay.size()) {
        int seen = 0;
        // p starts one past the last start where the needle fits and is decremented before each
        // test, so it reaches 0 without the unsigned counter wrapping.
        for (size_t p = hay.size() - needle.size() + 1; p-- > 0;) {
            if (hay.compare(p, needle.size(), needle) == 0 && ++seen == occurrence) {
                found = double(p + 1);
                break;
            }
        }
    }
    out = Val::number(found);
}

// Replaces matches from the first-th one onward, at most count of them, and copies the rest:
// STRTRAN("a-b-c-d","-","+",2,1) gives "a-b+c-d".
void fnStrtran(Frame& f, const Val* a, int n, Val& out)
{
    const std::string_view s = a[0].str, find = a[1].str;
    const std::string_view with = n > 2 ? a[2].str : std::string_view();
    const int first = n > 3 ? toInt(a[3].num) : 1;
    const int count = n > 4 ? toInt(a[4].num) : INT_MAX;
    // An empty search text would match everywhere, so the input comes back unchanged.
    if (find.empty()) {
        out = Val::chars(s);
        return;
    }
    std::string r;
    size_t from = 0;
    int seen = 0, replaced = 0;
    for (;;) {
        const size_t pos = s.find(find, from);
        if (pos == std::string_view::npos) break;
        ++seen;
        r.append(s.substr(from, pos - from));
        if (seen >= first && replaced < count) {
            r.append(with);
            ++replaced;
        } else {
            r.append(find);
        }
        // Matches do not overlap: the next search starts after the whole match.
        from = pos + find.size();
        if (double(r.size()) > kMaxText) valueError("teksten blir for lang");
    }
    r.append(s.substr(from));
    // The result is built in a local string and copied into frame memory by keep().
    out = Val::chars(f.keep(r));
}

// Values outside 0 to 255 raise a value error; the result is one byte.
void fnChr(Frame& f, const Val* a, int, Val& out)
{
    const int c = toInt(a[0].num);
    if (c < 0 || c > 255) valueError("CHR() tar bare tall fra 0 til 255");
    char* p = f.allocate(1);
    *p = char(c);
    out = Val::chars({p, 1});
}

void fnAsc(Frame&, const Val* a, int, Val& out)
{
    // The first byte is read as unsigned, so the result lies in 0 to 255; empty text gives 0.
    out = Val::number(a[0].str.empty() ? 0 : double(uint8_t(a[0].str[0])));
}

// ---- numbers ----

void fnStr(Frame& f, const Val* a, int n, Val& out)
{
    // Defaults are width 10 with no decimals; a width of zero or less gives empty text.
    const int length = n > 1 ? toInt(a[1].num) : 10;
    const int decimals = n > 2 ? toInt(a[2].num) : 0;
    if (length <= 0) {
        out = Val::chars({});
        return;
    }
    // The width is capped at 16 MiB, and formatStr writes exactly len bytes.
    const size_t len = checkedLength(length);
    char* p = f.allocate(len);
    formatStr(a[0].num, int(len), decimals, p);
    out = Val::chars({p, len});
}

void fnVal(Frame&, const Val* a, int, Val& out)
{
    int decimals = 0;
    const double v = parseNumber(a[0].str, &decimals);
    // The count of decimals parseNumber found is stored in the result, with width 0.
    out = Val::number(v, 0, decimals);
}

// ABS keeps the argument's width and decimals; INT, CEILING, FLOOR and SIGN return a bare number.
void fnAbs(Frame&, const Val* a, int, Val& out) { out = Val::number(std::fabs(a[0].num), a[0].width, a[0].decimals); }
// INT truncates toward zero, so INT(-2.7) is -2, while FLOOR gives -3.
void fnInt(Frame&, const Val* a, int, Val& out) { out = Val::number(std::trunc(a[0].num)); }
void fnCeiling(Frame&, const Val* a, int, Val& out) { out = Val::number(std::ceil(a[0].num)); }
void fnFloor(Frame&, const Val* a, int, Val& out) { out = Val::number(std::floor(a[0].num)); }
void fnSign(Frame&, const Val* a, int, Val& out) { out = Val::number(a[0].num > 0 ? 1 : a[0].num < 0 ? -1 : 0); }

void fnRound(Frame&, const Val* a, int, Val& out)
{
    // A double holds 15 significant decimals: more would be digits the
    // number does not have, so they are refused rather than made up.
    if (a[1].num > kMaxRoundDecimals) valueError("ROUND() tar høyst 15 desimaler");
    const int decimals = toInt(a[1].num);
    // A negative count of decimals goes to roundHalfAway as it is, but the decimals stored in the
    // result are clamped to at least 0.
    out = Val::number(roundHalfAway(a[0].num, decimals), 0, std::max(0, decimals));
}

// The result takes the sign of the divisor: MOD(-7,3) has fmod -1, the signs differ, so it gives
// -1+3 = 2; MOD(7,-3) gives 1-3 = -2.
void fnMod(Frame&, const Val* a, int, Val& out)
{
    const double b = a[1].num;
    if (b == 0) valueError("divisjon med null");
    const double r = std::fmod(a[0].num, b);
    out = Val::number((r != 0 && ((r < 0) != (b < 0))) ? r + b : r);
}

// The SET EXACT setting in the frame picks the rule used by BETWEEN and INLIST.
CompareRule equalityRule(const Frame& f) { return f.settings.exact ? CompareRule::SetExactOn : CompareRule::SetExactOff; }

// MAX and MIN always compare with SetExactOn whatever the setting; a strict comparison keeps the
// earliest of equal arguments, and the result is that argument with its own type.
void fnMax(Frame&, const Val* a, int n, Val& out)
{
    out = a[0];
    for (int i = 1; i < n; ++i) {
        if (compareVals(a[i], out, CompareRule::SetExactOn) > 0) out = a[i];
    }
}

void fnMin(Frame&, const Val* a, int n, Val& out)
{
    out = a[0];
    for (int i = 1; i < n; ++i) {
        if (compareVals(a[i], out, CompareRule::SetExactOn) < 0) out = a[i];
    }
}

void fnBetween(Frame& f, const Val* a, int, Val& out)
{
    const CompareRule rule = equalityRule(f);
    // Both bounds are inclusive.
    out = Val::boolean(compareVals(a[0], a[1], rule) >= 0 && compareVals(a[0], a[2], rule) <= 0);
}

void fnInlist(Frame& f, const Val* a, int n, Val& out)
{
    const CompareRule rule = equalityRule(f);
    bool found = false;
    // Compares the first argument with each later one and stops at the first match.
    for (int i = 1; i < n && !found; ++i) found = compareVals(a[0], a[i], rule) == 0;
    out = Val::boolean(found);
}

// ---- dates ----

void fnDtos(Frame& f, const Val* a, int, Val& out)
{
    // formatDtos fills exactly 8 bytes.
    char* p = f.allocate(8);
    formatDtos(a[0].julian, p);
    out = Val::chars({p, 8});
}

void fnDtoc(Frame& f, const Val* a, int n, Val& out)
{
    // A second argument of 1 gives the 8-byte DTOS form, which widthDtoc mirrors; any other value
    // gives the 10-byte form.
    if (n > 1 && toInt(a[1].num) == 1) {
        fnDtos(f, a, 1, out);
        return;
    }
    char* p = f.allocate(10);
    formatDtoc(a[0].julian, p);
    out = Val::chars({p, 10});
}

// parseCtod gets the configured century start, or ten years before the current year.
void fnCtod(Frame& f, const Val* a, int, Val& out) { out = Val::date(parseCtod(a[0].str, centuryStart(f))); }

void fnDate(Frame& f, const Val* a, int n, Val& out)
{
    if (n == 0) {
        out = Val::date(today(f));
        return;
    }
    // The table allows 0 to 3 arguments, so one or two are refused here.
    if (n != 3) valueError("DATE() tar ingen eller tre argumenter");
    out = Val::date(checkedJulian(toInt(a[0].num), toInt(a[1].num), toInt(a[2].num)));
}

int datePart(int32_t julian, int which)
{
    // The empty date gives 0 for year, month and day alike.
    if (julian == kEmptyDate) return 0;
    int y, m, d;
    ymdFromJulian(julian, y, m, d);
    return which == 0 ? y : which == 1 ? m : d;
}

void fnYear(Frame&, const Val* a, int, Val& out) { out = Val::number(datePart(a[0].julian, 0)); }
void fnMonth(Frame&, const Val* a, int, Val& out) { out = Val::number(datePart(a[0].julian, 1)); }
void fnDay(Frame&, const Val* a, int, Val& out) { out = Val::number(datePart(a[0].julian, 2)); }

// 1 = Sunday unless `first` names another first day of the week.
int dayOfWeek(int32_t julian, int first)
{
    if (julian == kEmptyDate) return 0;
    // Julian day plus 1, modulo 7, is 0 on a Sunday.
    const int sundayBased = int((julian + 1) % 7);  // 0 = Sunday
    // Shifts so that `first` becomes 1; adding 7 before the second modulo keeps a negative
    // remainder in range. With first 2, a Monday (1) gives 1 and a Sunday (0) gives (-1+7)%7+1 =
    // 7.
    return ((sundayBased - (first - 1)) % 7 + 7) % 7 + 1;
}

void fnDow(Frame&, const Val* a, int n, Val& out)
{
    // A first day outside 1 to 7 falls back to Sunday without an error.
    int first = n > 1 ? toInt(a[1].num) : 1;
    if (first < 1 || first > 7) first = 1;
    out = Val::number(dayOfWeek(a[0].julian, first));
}

// Day and month names; "\x01" stands for the letter o with a stroke.
const char* const kDays[] = {"S\x01ndag", "Mandag", "Tirsdag", "Onsdag", "Torsdag", "Fredag", "L\x01rdag"};
// Indexed by month minus 1.
const char* const kMonths[] = {"Januar", "Februar", "Mars", "April", "Mai", "Juni", "Juli",
                               "August", "September", "Oktober", "November", "Desember"};

std::string_view nameText(Frame& f, const char* name)
{
    const size_t n = std::strlen(name);
    char* p = f.allocate(n);
    // Each \x01 is replaced by the byte the current code page uses for that letter, one byte for
    // one, so the length does not change.
    const char oslash = f.settings.codePage == CodePage::Win1252 ? char(0xF8) : char(0x9B);
    for (size_t i = 0; i < n; ++i) p[i] = name[i] == '\x01' ? oslash : name[i];
    return {p, n};
}

void fnCdow(Frame& f, const Val* a, int, Val& out)
{
    // Always counted from Sunday, so d-1 indexes kDays, which starts on Sunday; an empty date
    // gives 0 and empty text.
    const int d = dayOfWeek(a[0].julian, 1);
    out = Val::chars(d ? nameText(f, kDays[d - 1]) : std::string_view());
}

void fnCmonth(Frame& f, const Val* a, int, Val& out)
{
    const int m = datePart(a[0].julian, 1);
    out = Val::chars(m ? nameText(f, kMonths[m - 1]) : std::string_view());
}

// The argument's julian day is passed through unchanged.
void fnTtod(Frame&, const Val* a, int, Val& out) { out = Val::date(a[0].julian); }

// ---- records, logic, nulls ----

void fnDeleted(Frame& f, const Val*, int, Val& out) { out = Val::boolean(f.rec.deleted()); }
void fnRecno(Frame& f, const Val*, int, Val& out) { out = Val::number(double(f.rec.recno())); }

// A null is never empty; empty text counts as empty, as all_of holds on an empty range.
void fnEmpty(Frame&, const Val* a, int, Val& out)
{
    const Val& v = a[0];
    bool empty = false;
    switch (v.type) {
    case T::Char: empty = std::all_of(v.str.begin(), v.str.end(), blankChar); break;
    case T::Number: empty = v.num == 0; break;
    case T::Date: empty = v.julian == kEmptyDate; break;
    case T::Logical: empty = !v.logical; break;
    case T::Null: break;
    }
    out = Val::boolean(empty);
}

void fnIsnull(Frame&, const Val* a, int, Val& out) { out = Val::boolean(a[0].isNull()); }
// Gives the second argument when the first is null; both are in the table's null-aware rows.
void fnNvl(Frame&, const Val* a, int, Val& out) { out = a[0].isNull() ? a[1] : a[0]; }

// ---- TRANSFORM ----

std::string_view transformChars(Frame& f, std::string_view s, std::string_view functions, std::string_view tmpl)
{
    // The T function trims spaces at both ends before the template is applied.
    if (functions.find('T') != std::string_view::npos) s = ltrim(rtrim(s));
    const bool upper = functions.find('!') != std::string_view::npos;
    std::string r;
    if (tmpl.empty()) {
        r.assign(s);
    } else {
        size_t k = 0;
        // X, 9, #, A, N and ! in either case each take the next input byte, or a space once input
        // runs out; other template bytes are copied, and extra input is dropped.
        for (char t : tmpl) {
            const char tu = char(t >= 'a' && t <= 'z' ? t - 32 : t);
            if (tu == 'X' || tu == '9' || tu == '#' || tu == 'A' || tu == 'N' || tu == '!') {
                char c = k < s.size() ? s[k] : ' ';
                ++k;
                // A ! position upper-cases just its own byte.
                if (tu == '!') c = char(upperTable(f.settings.codePage)[uint8_t(c)]);
                r += c;
            } else {
                r += t;
            }
        }
    }
    std::string_view v = f.keep(r);
    // The ! function upper-cases the whole result, literals included: "abc" with "@! X-XX" gives
    // "A-BC".
    return upper ? mapped(f, v, upperTable(f.settings.codePage)) : v;
}

std::string_view transformNumber(Frame& f, const Val& v, std::string_view functions, std::string_view tmpl)
{
    // Z turns a zero into spaces as wide as the template, or 10 without one.
    if (functions.find('Z') != std::string_view::npos && v.num == 0) {
        return repeated(f, " ", double(tmpl.empty() ? 10 : tmpl.size()));
    }
    std::string r;
    if (tmpl.empty()) {
        // Without a template, the value's decimals are used only when its width is known.
        r = formatPlain(v.num, v.width > 0 ? v.decimals : -1);
    } else {
        // places counts the digit positions after the first point in the template.
        const size_t point = tmpl.find('.');
        int places = 0;
        if (point != std::string_view::npos) {
            for (char c : tmpl.substr(point + 1)) places += (c == '9' || c == '#') ? 1 : 0;
        }
        // The absolute value is formatted, and the minus sign is placed into the template
        // separately below.
        const std::string digits = formatPlain(std::fabs(v.num), places);
        const size_t dot = digits.find('.');
        std::string whole = digits.substr(0, dot);
        // A lone zero integer part is dropped when the template has a point: 0.5 with "999.99"
        // gives "   .50" if digits is "0.50".
        if (whole == "0" && point != std::string_view::npos) whole.clear();
        std::string frac = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
        // A value that rounds to all zeros shows no minus sign.
        const bool negative = v.num < 0 && digits.find_first_not_of("0.") != std::string::npos;
        r.assign(tmpl);
        const size_t intEnd = point == std::string_view::npos ? tmpl.size() : point;
        // Integer part: fill digit positions from the right.
        long k = long(whole.size()) - 1;
        bool signPlaced = !negative;
        for (long i = long(intEnd) - 1; i >= 0; --i) {
            const char t = tmpl[size_t(i)];
            if (t == '9' || t == '#') {
                if (k >= 0) {
                    r[size_t(i)] = whole[size_t(k--)];
                } else if (!signPlaced) {
                    r[size_t(i)] = '-';
                    signPlaced = true;
                } else {
                    r[size_t(i)] = ' ';
                }
            } else if (t == ',') {
                r[size_t(i)] = k >= 0 ? ',' : ' ';
            }
        }
        // Digits left over, or no room for the minus, fill the template width with asterisks: 1234
        // with "999" gives "***".
        if (k >= 0 || !signPlaced) return repeated(f, "*", double(tmpl.size()));
        size_t j = 0;
        for (size_t i = intEnd + 1; i < tmpl.size() && point != std::string_view::npos; ++i) {
            // Missing fraction digits are written as '0'.
            if (tmpl[i] == '9' || tmpl[i] == '#') r[i] = j < frac.size() ? frac[j++] : '0';
        }
    }
    if (functions.find('B') != std::string_view::npos) {
        const size_t width = r.size();
        // B left-aligns the text within the same width.
        r.erase(0, r.find_first_not_of(' ') == std::string::npos ? r.size() : r.find_first_not_of(' '));
        r.resize(width, ' ');
    }
    return f.keep(r);
}

void fnTransform(Frame& f, const Val* a, int n, Val& out)
{
    std::string_view picture = n > 1 ? a[1].str : std::string_view();
    std::string_view functions, tmpl = picture;
    // A picture starting with @ holds function letters up to the first space and a template after
    // it; "@Z" alone has no template.
    if (!picture.empty() && picture[0] == '@') {
        const size_t space = picture.find(' ');
        functions = picture.substr(1, space == std::string_view::npos ? std::string_view::npos : space - 1);
        tmpl = space == std::string_view::npos ? std::string_view() : picture.substr(space + 1);
    }
    std::string upperFunctions(functions);
    for (char& c : upperFunctions) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    switch (a[0].type) {
    case T::Char: out = Val::chars(transformChars(f, a[0].str, upperFunctions, tmpl)); return;
    case T::Number: out = Val::chars(transformNumber(f, a[0], upperFunctions, tmpl)); return;
    // Dates, logicals and nulls ignore the picture and give their defaultText form.
    default: out = Val::chars(defaultText(f, a[0])); return;
    }
}

// ---- widths known at compile time ----

int constInt(const std::vector<NodePtr>& args, size_t i)
{
    if (i >= args.size()) return -1;
    const Val* v = args[i]->constantValue();
    return v && v->type == T::Number ? std::max(0, toInt(v->num)) : -1;
}

// The result is never wider than the first argument's maxWidth.
int widthOfFirst(const std::vector<NodePtr>& args) { return args[0]->maxWidth; }
// The smaller of a constant count and the first argument's width; either one alone is used when
// the other is unknown.
int widthSubstr(const std::vector<NodePtr>& args)
{
    const int count = args.size() > 2 ? constInt(args, 2) : -1;
    if (args[0]->maxWidth < 0) return count;
    return count < 0 ? args[0]->maxWidth : std::min(count, args[0]->maxWidth);
}
int widthLeftRight(const std::vector<NodePtr>& args)
{
    const int count = constInt(args, 1);
    if (args[0]->maxWidth < 0) return count;
    return count < 0 ? args[0]->maxWidth : std::min(count, args[0]->maxWidth);
}
int widthCount0(const std::vector<NodePtr>& args) { return constInt(args, 0); }
int widthCount1(const std::vector<NodePtr>& args) { return constInt(args, 1); }
// Count times the unit's width, unknown if either one is unknown.
int widthReplicate(const std::vector<NodePtr>& args)
{
    const int count = constInt(args, 1);
    return count < 0 || args[0]->maxWidth < 0 ? -1 : count * args[0]->maxWidth;
}
// Without a width argument STR() uses 10, as fnStr does.
int widthStr(const std::vector<NodePtr>& args) { return args.size() > 1 ? constInt(args, 1) : 10; }
int width8(const std::vector<NodePtr>&) { return 8; }
// Matches fnDtoc: 8 only when the second argument is the constant 1.
int widthDtoc(const std::vector<NodePtr>& args) { return constInt(args, 1) == 1 ? 8 : 10; }
int width1(const std::vector<NodePtr>&) { return 1; }
// The result is one of the arguments, so it is as wide as the widest one, or unknown if any width
// is unknown.
int widthMax(const std::vector<NodePtr>& args)
{
    int w = 0;
    for (const NodePtr& a : args) {
        if (a->maxWidth < 0) return -1;
        w = std::max(w, a->maxWidth);
    }
    return w;
}

// One row per function; findBuiltin searches the rows in this order.
const Builtin kBuiltins[] = {
    // name        min max  kinds  result fn            width           null-aware
    {"UPPER",      1, 1,  "C",   'C', fnUpper,      widthOfFirst,   false},
    {"LOWER",      1, 1,  "C",   'C', fnLower,      widthOfFirst,   false},
    {"TRIM",       1, 1,  "C",   'C', fnRtrim,      widthOfFirst,   false},
    {"RTRIM",      1, 1,  "C",   'C', fnRtrim,      widthOfFirst,   false},
    {"LTRIM",      1, 1,  "C",   'C', fnLtrim,      widthOfFirst,   false},
    {"ALLTRIM",    1, 1,  "C",   'C', fnAlltrim,    widthOfFirst,   false},
    {"SUBSTR",     2, 3,  "CNN", 'C', fnSubstr,     widthSubstr,    false},
    {"LEFT",       2, 2,  "CN",  'C', fnLeft,       widthLeftRight, false},
    {"RIGHT",      2, 2,  "CN",  'C', fnRight,      widthLeftRight, false},
    {"LEN",        1, 1,  "C",   'N', fnLen,        nullptr,        false},
    {"SPACE",      1, 1,  "N",   'C', fnSpace,      widthCount0,    false},
    {"REPLICATE",  2, 2,  "CN",  'C', fnReplicate,  widthReplicate, false},
    {"PADL",       2, 3,  "*NC", 'C', fnPadl,       widthCount1,    false},
    {"PADR",       2, 3,  "*NC", 'C', fnPadr,       widthCount1,    false},
    {"PADC",       2, 3,  "*NC", 'C', fnPadc,       widthCount1,    false},
    {"AT",         2, 3,  "CCN", 'N', fnAt,         nullptr,        false},
    {"RAT",        2, 3,  "CCN", 'N', fnRat,        nullptr,        false},
    {"STRTRAN",    2, 5,  "CCCNN", 'C', fnStrtran,  nullptr,        false},
    {"CHR",        1, 1,  "N",   'C', fnChr,        width1,         false},
    {"ASC",        1, 1,  "C",   'N', fnAsc,        nullptr,        false},
    {"STR",        1, 3,  "NNN", 'C', fnStr,        widthStr,       false},
    {"VAL",        1, 1,  "C",   'N', fnVal,        nullptr,        false},
    {"ABS",        1, 1,  "N",   'N', fnAbs,        nullptr,        false},
    {"INT",        1, 1,  "N",   'N', fnInt,        nullptr,        false},
    {"CEILING",    1, 1,  "N",   'N', fnCeiling,    nullptr,        false},
    {"FLOOR",      1, 1,  "N",   'N', fnFloor,      nullptr,        false},
    {"SIGN",       1, 1,  "N",   'N', fnSign,       nullptr,        false},
    {"ROUND",      2, 2,  "NN",  'N', fnRound,      nullptr,        false},
    {"MOD",        2, 2,  "NN",  'N', fnMod,        nullptr,        false},
    {"MAX",        2, -1, "S",   '0', fnMax,        widthMax,       false},
    {"MIN",        2, -1, "S",   '0', fnMin,        widthMax,       false},
    {"BETWEEN",    3, 3,  "S",   'L', fnBetween,    nullptr,        false},
    {"INLIST",     2, -1, "*",   'L', fnInlist,     nullptr,        false},
    {"DTOS",       1, 1,  "D",   'C', fnDtos,       width8,         false},
    {"DTOC",       1, 2,  "DN",  'C', fnDtoc,       widthDtoc,      false},
    {"CTOD",       1, 1,  "C",   'D', fnCtod,       nullptr,        false},
    {"DATE",       0, 3,  "N",   'D', fnDate,       nullptr,        false},
    {"YEAR",       1, 1,  "D",   'N', fnYear,       nullptr,        false},
    {"MONTH",      1, 1,  "D",   'N', fnMonth,      nullptr,        false},
    {"DAY",        1, 1,  "D",   'N', fnDay,        nullptr,        false},
    {"DOW",        1, 2,  "DN",  'N', fnDow,        nullptr,        false},
    {"CDOW",       1, 1,  "D",   'C', fnCdow,       nullptr,        false},
    {"CMONTH",     1, 1,  "D",   'C', fnCmonth,     nullptr,        false},
    {"TTOD",       1, 1,  "D",   'D', fnTtod,       nullptr,        false},
    {"DELETED",    0, 0,  "",    'L', fnDeleted,    nullptr,        false},
    {"RECNO",      0, 0,  "",    'N', fnRecno,      nullptr,        false},
    {"EMPTY",      1, 1,  "*",   'L', fnEmpty,      nullptr,        true},
    {"ISNULL",     1, 1,  "*",   'L', fnIsnull,     nullptr,        true},
    {"NVL",        2, 2,  "*",   '?', fnNvl,        widthMax,       true},
    {"TRANSFORM",  1, 2,  "*C",  'C', fnTransform,  nullptr,        false},
};

} // namespace

// Numbers use formatPlain with their decimals only when their width is known; dates take 10 bytes
// of frame memory; logicals and null give fixed literals.
std::string_view defaultText(Frame& f, const Val& v)
{
    switch (v.type) {
    case T::Char: return v.str;
    case T::Number: return f.keep(formatPlain(v.num, v.width > 0 ? v.decimals : -1));
    case T::Date: {
        char* p = f.allocate(10);
        formatDtoc(v.julian, p);
        return {p, 10};
    }
    case T::Logical: return v.logical ? ".T." : ".F.";
    case T::Null: break;
    }
    return ".NULL.";
}

// An exact name wins first; if abbreviation is allowed, a prefix of at least 4 bytes matches the
// first row in table order that starts with it. Matching is case-sensitive against the upper-case
// names.
const Builtin* findBuiltin(std::string_view name, bool abbreviated)
{
    for (const Builtin& b : kBuiltins) {
        if (name == b.name) return &b;
    }
    if (!abbreviated || name.size() < 4) return nullptr;
    for (const Builtin& b : kBuiltins) {
        if (std::string_view(b.name).substr(0, name.size()) == name) return &b;
    }
    return nullptr;
}

} // namespace xb::expr
