/*
 * Converts between numbers, dates and text, and gives case maps for two code pages, all as plain
 * functions over static tables. Number output goes through Digits: digitsOf turns a double into
 * decimal digits, roundDigits rounds those digits half away from zero, so the rounding acts on the
 * decimal form rather than on the binary value, and fixedText writes them as fixed-point text.
 * formatStr, roundHalfAway and formatPlain each combine these three steps. Dates are Julian days,
 * and kEmptyDate stands for no date both on input and on output.
 */
#include "ExprText.h"

#include "Date.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace xb::expr {

namespace {

// Maps of all 256 bytes for one code page. Every byte starts mapped to itself, then ASCII a-z and
// A-Z are paired, and the code page pairs are applied last, so they take precedence over the
// earlier entries.
struct CaseTables {
    std::array<uint8_t, 256> upper{};
    std::array<uint8_t, 256> lower{};

    // pairs: lower-case byte, upper-case byte
    CaseTables(const uint8_t (*pairs)[2], size_t count)
    {
        for (int b = 0; b < 256; ++b) {
            upper[b] = uint8_t(b);
            lower[b] = uint8_t(b);
        }
        for (int b = 'a'; b <= 'z'; ++b) {
            upper[b] = uint8_t(b - 32);
            lower[b - 32] = uint8_t(b);
        }
        for (size_t i = 0; i < count; ++i) {
            upper[pairs[i][0]] = pairs[i][1];
            lower[pairs[i][1]] = pairs[i][0];
        }
    }
};

// Letters of code page 850 with both cases in the code page (æ ø å first).
const uint8_t kCp850Pairs[][2] = {
    {0x91, 0x92}, {0x9B, 0x9D}, {0x86, 0x8F}, {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6},
    {0x84, 0x8E}, {0x85, 0xB7}, {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4},
    {0x8B, 0xD8}, {0x8C, 0xD7}, {0x8D, 0xDE}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3},
    {0x96, 0xEA}, {0x97, 0xEB}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0}, {0xA3, 0xE9},
    {0xA4, 0xA5}, {0xC6, 0xC7}, {0xD0, 0xD1}, {0xE4, 0xE5}, {0xE7, 0xE8}, {0xEC, 0xED},
};

// Letters of Windows-1252 with both cases in the code page.
const uint8_t kWin1252Pairs[][2] = {
    {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F},
    {0xE0, 0xC0}, {0xE1, 0xC1}, {0xE2, 0xC2}, {0xE3, 0xC3}, {0xE4, 0xC4}, {0xE5, 0xC5},
    {0xE6, 0xC6}, {0xE7, 0xC7}, {0xE8, 0xC8}, {0xE9, 0xC9}, {0xEA, 0xCA}, {0xEB, 0xCB},
    {0xEC, 0xCC}, {0xED, 0xCD}, {0xEE, 0xCE}, {0xEF, 0xCF}, {0xF0, 0xD0}, {0xF1, 0xD1},
    {0xF2, 0xD2}, {0xF3, 0xD3}, {0xF4, 0xD4}, {0xF5, 0xD5}, {0xF6, 0xD6}, {0xF8, 0xD8},
    {0xF9, 0xD9}, {0xFA, 0xDA}, {0xFB, 0xDB}, {0xFC, 0xDC}, {0xFD, 0xDD}, {0xFE, 0xDE},
};

const CaseTables& tables(CodePage cp)
{
    // Each table is built once, on first use; any code page other than Win1252 gets the code page
    // 850 tables.
    static const CaseTables cp850(kCp850Pairs, std::size(kCp850Pairs));
    static const CaseTables win1252(kWin1252Pairs, std::size(kWin1252Pairs));
    return cp == CodePage::Win1252 ? win1252 : cp850;
}

// |value| as decimal digits: value = 0.d1d2...dn x 10^point. Exact to 15
// significant digits, the precision the tables' numbers are written with.
struct Digits {
    char d[24];
    int n = 0;
    int point = 0;
    bool negative = false;
};

Digits digitsOf(double value)
{
    Digits r;
    r.negative = value < 0;
    double a = std::fabs(value);
    // Zero has no digits and point 1, so fixedText prints a single "0" before the point.
    if (a == 0) {
        r.n = 0;
        r.point = 1;
        return r;
    }
    if (a < 1e15 && a == std::floor(a)) {
        // Integers read exactly without going through printf.
        char tmp[24];
        int k = 0;
        auto i = static_cast<uint64_t>(a);
        while (i) { tmp[k++] = char('0' + i % 10); i /= 10; }
        for (int j = 0; j < k; ++j) r.d[j] = tmp[k - 1 - j];
        r.n = k;
        r.point = k;
    } else {
        char buf[40];
        // With %.14e a value such as 1234.5 prints as "1.23450000000000e+03". The digits are the
        // first character and the 14 after the point, and the exponent starts at offset 17, so
        // point = 3 + 1 = 4 and trimming leaves digits "12345".
        std::snprintf(buf, sizeof buf, "%.14e", a);
        // "d.dddddddddddddde+XX"
        r.d[0] = buf[0];
        std::memcpy(r.d + 1, buf + 2, 14);
        r.n = 15;
        r.point = std::atoi(buf + 17) + 1;
    }
    while (r.n > 0 && r.d[r.n - 1] == '0') --r.n;
    return r;
}

// Rounds the digits half away from zero so that `decimals` places remain.
void roundDigits(Digits& x, int decimals)
{
    // keep is how many digits remain. For 2.675 the digits are 2675 with point 1, so 2 decimals
    // keep 3 digits; the fourth is '5', so the result is 268, read as 2.68.
    const int keep = x.point + decimals;
    if (keep >= x.n) return;
    // All digits lie below the rounding place, so the value rounds to zero with no digits.
    if (keep < 0) {
        x.n = 0;
        return;
    }
    const bool up = x.d[keep] >= '5';
    x.n = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && x.d[i] == '9') {
            x.d[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++x.d[i];
        } else {
            // The carry ran off the front. For 9.96 rounded to one place, 99 becomes 00, a '1' is
            // put in front and point grows to 2, so trimming leaves "1" and fixedText prints
            // "10.0".
            std::memmove(x.d + 1, x.d, size_t(keep));
            x.d[0] = '1';
            ++x.n;
            ++x.point;
        }
    }
    while (x.n > 0 && x.d[x.n - 1] == '0') --x.n;
}

// Fixed-point text of the rounded digits into `out`; returns its length.
int fixedText(const Digits& x, int decimals, char* out)
{
    int k = 0;
    // The sign is written only when digits remain, so -0.004 rounded to two places prints "0.00",
    // not "-0.00".
    if (x.negative && x.n > 0) out[k++] = '-';
    if (x.point <= 0) {
        out[k++] = '0';
    } else {
        for (int i = 0; i < x.point; ++i) out[k++] = i < x.n ? x.d[i] : '0';
    }
    if (decimals > 0) {
        out[k++] = '.';
        for (int i = 0; i < decimals; ++i) {
            const int idx = x.point + i;
            // Places before the first digit (idx < 0) and after the last (idx >= n) are zeros.
            out[k++] = idx >= 0 && idx < x.n ? x.d[idx] : '0';
        }
    }
    return k;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

const uint8_t* upperTable(CodePage cp) { return tables(cp).upper.data(); }
const uint8_t* lowerTable(CodePage cp) { return tables(cp).lower.data(); }

void formatStr(double value, int length, int decimals, char* out)
{
    if (decimals < 0) decimals = 0;
    if (decimals > 18) decimals = 18;
    if (decimals == 0 && std::fabs(value) < 1e15 && value == std::trunc(value)) {
        // A whole number without decimals (most keys): its digits as they are.
        char buf[24];
        int k = int(sizeof buf);
        // The first pass writes a digit even when u is 0, so zero prints as "0".
        for (uint64_t u = uint64_t(std::fabs(value)); k == int(sizeof buf) || u > 0; u /= 10) buf[--k] = char('0' + u % 10);
        if (value < 0) buf[--k] = '-';
        const int n = int(sizeof buf) - k;
        // A number wider than length becomes all asterisks; 12345 in length 3 gives "***".
        if (n > length) {
            std::memset(out, '*', size_t(length));
            return;
        }
        std::memset(out, ' ', size_t(length - n));
        std::memcpy(out + (length - n), buf + k, size_t(n));
        return;
    }
    if (std::isfinite(value)) {
        const Digits exact = digitsOf(value);
        // A point above 64 would overflow buf, so such values fall through to the asterisks, as do
        // infinity and NaN.
        if (exact.point <= 64) {
            char buf[128];
            // Tries the most places first and drops one at a time: 3.14159 with length 4 and 3
            // decimals gives "3.142" (5 wide, too long), then "3.14", which fits.
            for (int d = std::min(decimals, length); d >= 0; --d) {
                Digits x = exact;
                roundDigits(x, d);
                const int n = fixedText(x, d, buf);
                if (n <= length) {
                    std::memset(out, ' ', size_t(length - n));
                    std::memcpy(out + (length - n), buf, size_t(n));
                    return;
                }
            }
        }
    }
    std::memset(out, '*', size_t(length));
}

std::string formatStr(double value, int length, int decimals)
{
    if (length < 1) return {};
    std::string s(size_t(length), ' ');
    formatStr(value, length, decimals, s.data());
    return s;
}

double roundHalfAway(double value, int decimals)
{
    if (!std::isfinite(value)) return value;
    if (decimals < 0) {
        // Negative places round on a scaled value: 1250 with -2 gives 12.5, rounded to 13, then
        // 1300.
        const double scale = std::pow(10.0, -decimals);
        return roundHalfAway(value / scale, 0) * scale;
    }
    if (decimals > kMaxRoundDecimals) decimals = kMaxRoundDecimals;
    Digits x = digitsOf(value);
    // Values that large carry no fraction to round, so they are returned as they are.
    if (x.point > 64) return value;
    roundDigits(x, decimals);
    char buf[128];
    const int n = fixedText(x, decimals, buf);
    buf[n] = 0;
    // The rounded text is read back, so the result is the double nearest the rounded decimal.
    return std::strtod(buf, nullptr);
}

std::string formatPlain(double value, int decimals)
{
    if (!std::isfinite(value)) return std::string(10, '*');
    Digits x = digitsOf(value);
    if (x.point > 64) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", value);
        return buf;
    }
    int d = decimals;
    if (d < 0) {
        // With no place count, rounding to 10 places and then printing every digit left after the
        // point shows 0.1 + 0.2 as "0.3"; whole numbers get no point because n <= point.
        roundDigits(x, 10);
        d = std::max(0, x.n - x.point);
    } else {
        if (d > 18) d = 18;
        roundDigits(x, d);
    }
    char buf[128];
    return std::string(buf, size_t(fixedText(x, d, buf)));
}

double parseNumber(std::string_view text, int* decimals)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) { ++i; ++digits; }
    int places = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) { ++i; ++places; }
    }
    // The count of places is set before the empty check, so "-" or "abc" gives 0 with 0 places.
    if (decimals) *decimals = places;
    if (digits + size_t(places) == 0) return 0;
    // An exponent is taken only when e or E is followed by digits, with an optional sign between;
    // in "1e" or "1e+x" the number ends before the e.
    if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            i = j;
        }
    }
    // The copy ends at the last character read, so strtod never sees what follows the number, and
    // the std::string gives it a terminating null.
    std::string number(text.substr(start, i - start));
    return std::strtod(number.c_str(), nullptr);
}

void formatDtos(int32_t julian, char* out)
{
    if (julian == kEmptyDate) {
        std::memset(out, ' ', 8);
        return;
    }
    int y, m, d;
    ymdFromJulian(julian, y, m, d);
    // Years are clamped to 0..9999, so exactly four digits are written; the eight bytes carry no
    // terminating null.
    if (y < 0) y = 0;
    if (y > 9999) y = 9999;
    const int parts[] = {y / 1000, y / 100 % 10, y / 10 % 10, y % 10, m / 10, m % 10, d / 10, d % 10};
    for (int i = 0; i < 8; ++i) out[i] = char('0' + parts[i]);
}

void formatDtoc(int32_t julian, char* out)
{
    if (julian == kEmptyDate) {
        std::memcpy(out, "  .  .    ", 10);
        return;
    }
    char s[8];
    formatDtos(julian, s);
    // The yyyymmdd digits are rearranged into dd.mm.yyyy.
    const char t[10] = {s[6], s[7], '.', s[4], s[5], '.', s[0], s[1], s[2], s[3]};
    std::memcpy(out, t, 10);
}

int32_t checkedJulian(int y, int m, int d)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Year 0, month 13 and day 0 are all rejected here; a day past the end of its month is
    // rejected below, with February given 29 days in leap years by the Gregorian rule.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return kEmptyDate;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int last = days[m - 1] + (m == 2 && leap ? 1 : 0);
    if (d > last) return kEmptyDate;
    return julianFromYmd(y, m, d);
}

int32_t parseCtod(std::string_view text, int centuryStart)
{
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    // A leading '^' chooses year-month-day order.
    const bool strict = i < text.size() && text[i] == '^';
    if (strict) ++i;
    int part[3] = {0, 0, 0};
    int width[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            // Any of . / - separates the parts, and they may be mixed within one date.
            if (i >= text.size() || (text[i] != '.' && text[i] != '/' && text[i] != '-')) return kEmptyDate;
            ++i;
        }
        // Each part takes one to four digits; a fifth digit is left unread and then fails the
        // separator or blank check.
        while (i < text.size() && isDigit(text[i]) && width[k] < 4) {
            part[k] = part[k] * 10 + (text[i++] - '0');
            ++width[k];
        }
        if (width[k] == 0) return kEmptyDate;
    }
    // After the date only blanks, or a blank and a time of day.
    if (i < text.size() && !isBlank(text[i])) return kEmptyDate;
    int y, m, d;
    int yearWidth;
    if (strict) {
        y = part[0]; m = part[1]; d = part[2]; yearWidth = width[0];
    } else {
        d = part[0]; m = part[1]; y = part[2]; yearWidth = width[2];
        // Day and month may have at most two digits in day-first order; the '^' order does not
        // check them.
        if (width[0] > 2 || width[1] > 2) return kEmptyDate;
    }
    if (yearWidth <= 2) {
        // A year of one or two digits lands at or after centuryStart: it becomes centuryStart /
        // 100 * 100 + y, plus 100 when that sum is below centuryStart.
        y += centuryStart / 100 * 100;
        if (y < centuryStart) y += 100;
    }
    return checkedJulian(y, m, d);
}

int32_t systemToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is the POSIX reentrant form of localtime.
    localtime_r(&now, &local);
    return julianFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

} // namespace xb::expr
