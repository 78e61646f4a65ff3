/*
 * Implements Money with every intermediate in __int128 (a GCC/Clang extension), narrowing through
 * Checked only at the end, so a product or sum cannot wrap before the range test. Parse builds the
 * whole and fractional parts separately and rounds the fraction to four places once. Text first
 * rounds to cents, then splits kroner and øre.
 */
#include "core/Money.h"

#include <limits>
#include <stdexcept>

namespace zv {

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

std::int64_t Checked(__int128 v)
{
    if (v > kMax || v < kMin)
        throw std::overflow_error("amount out of range");
    return static_cast<std::int64_t>(v);
}

// n / d rounded to the nearest whole number, a half away from zero.
__int128 RoundedDivide(__int128 n, __int128 d)
{
    // The divisor is made positive so the remainder test below works. For example, n=-25, d=10
    // gives q=-2, r=-5, and 2*5>=10 makes it -3; n=24 gives 2.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const __int128 q = n / d;
    const __int128 r = n % d;
    if (2 * (r < 0 ? -r : r) >= d)
        return n < 0 ? q - 1 : q + 1;
    return q;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

Money Money::FromKroner(std::int64_t kroner)
{
    return Money(Checked(static_cast<__int128>(kroner) * kUnitsPerKrone));
}

std::optional<Money> Money::Parse(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    __int128 whole = 0;
    __int128 fraction = 0;  // the decimals read so far
    __int128 fractionScale = 1;
    int digits = 0;
    bool separatorSeen = false;
    for (char c : text) {
        if (c == ',' || c == '.') {
            if (separatorSeen)
                return std::nullopt;
            separatorSeen = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        ++digits;
        if (!separatorSeen) {
            whole = whole * 10 + (c - '0');
            // This keeps a long digit string from growing without bound. The exact range test
            // comes after the sign is applied.
            if (whole > kMax / kUnitsPerKrone + 1)
                return std::nullopt;
        } else if (fractionScale < static_cast<__int128>(1) << 100) {
            // Decimals past any useful length only decide the rounding.
            fraction = fraction * 10 + (c - '0');
            fractionScale *= 10;
        }
    }
    // "," or "-" alone has no digits and gives nothing, while "5," and ",5" are accepted.
    if (digits == 0)
        return std::nullopt;
    __int128 units = whole * kUnitsPerKrone + RoundedDivide(fraction * kUnitsPerKrone, fractionScale);
    if (negative)
        units = -units;
    if (units > kMax || units < kMin)
        return std::nullopt;
    return Money(static_cast<std::int64_t>(units));
}

std::string Money::Text() const { return Text(','); }

std::string Money::Text(char separator) const
{
    // For example, units 12345 give 123 cents and "1,23"; units -40 round to 0 cents and give
    // "0,00" without a sign.
    const __int128 cents = RoundedDivide(units_, kUnitsPerKrone / 100);
    const bool negative = cents < 0;
    const __int128 magnitude = negative ? -cents : cents;
    std::string kroner = std::to_string(static_cast<unsigned long long>(magnitude / 100));
    const int ore = static_cast<int>(magnitude % 100);
    std::string out = negative ? "-" : "";
    out += kroner;
    out += separator;
    out += static_cast<char>('0' + ore / 10);
    out += static_cast<char>('0' + ore % 10);
    return out;
}

Money Money::operator+(Money other) const
{
    return Money(Checked(static_cast<__int128>(units_) + other.units_));
}

Money Money::operator-(Money other) const
{
    return Money(Checked(static_cast<__int128>(units_) - other.units_));
}

Money Money::Times(std::int64_t factor) const
{
    return Money(Checked(static_cast<__int128>(units_) * factor));
}

Money Money::DividedBy(std::int64_t divisor) const
{
    if (divisor == 0)
        throw std::domain_error("division by zero");
    return Money(Checked(RoundedDivide(units_, divisor)));
}

// For example, 100001 units at 15 %: dividing by 100 rounds to 1000 units, and 1000 × 15 = 15000,
// that is "1,50".
Money Money::Percent(std::int64_t percent) const { return DividedBy(100).Times(percent); }

}  // namespace zv
