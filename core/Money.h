// Money: an amount of kroner as an exact decimal with four places (whole
// ten-thousandths of a krone in a 64-bit integer), so sums of invoice lines
// and account entries never pick up the drift of binary floating point.
//
// The tables keep amounts as text with a decimal comma ("1234,50"); Parse
// reads that form (a comma or a point, an optional sign, blanks around it)
// and Text writes it back with exactly two decimals and no thousands
// separators. Every rounding, to four places within a computation and to
// two in the stored text, takes a half away from zero.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

class Money {
public:
    static constexpr std::int64_t kUnitsPerKrone = 10000;

    constexpr Money() = default;

    // An amount of whole ten-thousandths of a krone.
    static constexpr Money FromUnits(std::int64_t units) { return Money(units); }
    static Money FromKroner(std::int64_t kroner);

    // The amount written in text: "1234,50", "1234.5", "-3", " 12,3456 ".
    // More than four decimals round to four. Empty text, thousands
    // separators, letters or an amount beyond the range give nothing.
    static std::optional<Money> Parse(std::string_view text);

    // The amount with two decimals and a decimal comma: "1234,50", "-0,05".
    std::string Text() const;
    // The same with a chosen separator (a point for exports that want one).
    std::string Text(char separator) const;

    constexpr std::int64_t Units() const { return units_; }
    constexpr bool IsZero() const { return units_ == 0; }

    // Sums and products. An amount outside the range of the type (about
    // ±922 billion kroner) throws std::overflow_error instead of wrapping.
    Money operator+(Money other) const;
    Money operator-(Money other) const;
    Money& operator+=(Money other) { return *this = *this + other; }
    Money& operator-=(Money other) { return *this = *this - other; }
    Money Times(std::int64_t factor) const;
    // The amount divided by a whole number, rounded to four places.
    Money DividedBy(std::int64_t divisor) const;
    // percent % of the amount, as a hundredth of it (rounded to four places)
    // times the percentage: the order the invoice lines have always used.
    Money Percent(std::int64_t percent) const;

    // (No <=>: Qt's moc cannot read <compare> in headers it parses.)
    constexpr bool operator==(const Money& o) const { return units_ == o.units_; }
    constexpr bool operator!=(const Money& o) const { return units_ != o.units_; }
    constexpr bool operator<(const Money& o) const { return units_ < o.units_; }
    constexpr bool operator<=(const Money& o) const { return units_ <= o.units_; }
    constexpr bool operator>(const Money& o) const { return units_ > o.units_; }
    constexpr bool operator>=(const Money& o) const { return units_ >= o.units_; }

private:
    constexpr explicit Money(std::int64_t units) : units_(units) {}
    std::int64_t units_ = 0;
};

}  // namespace zv
