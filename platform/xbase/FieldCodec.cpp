#include "FieldCodec.h"

#include "Date.h"
#include "Error.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace xb {

namespace {

int64_t readLe(std::string_view b, size_t n)
{
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= uint64_t(uint8_t(b[i])) << (8 * i);
    if (n < 8 && (v >> (8 * n - 1)) & 1) v |= ~uint64_t(0) << (8 * n); // sign-extend
    return int64_t(v);
}

void writeLe(char* out, uint64_t v, size_t n)
{
    for (size_t i = 0; i < n; ++i) out[i] = char((v >> (8 * i)) & 0xFF);
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

double parseNumber(std::string_view text)
{
    text = trimBlanks(text);
    if (text.empty()) return 0;
    if (text.front() == '+') text.remove_prefix(1);
    double v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec != std::errc()) return 0; // overflow marks ("****") and other junk read as zero
    return v;
}

[[noreturn]] void typeError(const Field& f, const std::string& path)
{
    throw Error(Error::Kind::Type, path, "skrive felt", "feil verditype for feltet " + f.name);
}

void encodeNumber(const Field& f, double v, char* out, const std::string& path)
{
    if (!std::isfinite(v)) throw Error(Error::Kind::Invalid, path, "skrive felt", "ugyldig tall i feltet " + f.name);
    char buf[64];
    // Fewer decimals are written when the whole value would not fit otherwise.
    for (int dec = f.decimals; dec >= 0; --dec) {
        const int n = std::snprintf(buf, sizeof buf, "%*.*f", int(f.width), dec, v);
        if (n > 0 && n <= int(f.width)) {
            std::memcpy(out, buf, size_t(n));
            return;
        }
    }
    throw Error(Error::Kind::Invalid, path, "skrive felt",
                "tallet " + std::to_string(v) + " får ikke plass i feltet " + f.name);
}

} // namespace

int32_t julianFromDigits(std::string_view d)
{
    if (d.size() < 8) return kEmptyDate;
    int parts[3] = {0, 0, 0};
    const int lengths[3] = {4, 2, 2};
    size_t at = 0;
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < lengths[p]; ++i, ++at) {
            const char c = d[at];
            if (c < '0' || c > '9') return kEmptyDate;
            parts[p] = parts[p] * 10 + (c - '0');
        }
    }
    const int y = parts[0], m = parts[1], day = parts[2];
    if (y < 1 || m < 1 || m > 12 || day < 1) return kEmptyDate;
    // A day the month has (the calendar is the Gregorian one, also before it was).
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (day > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return kEmptyDate;
    return julianFromYmd(y, m, day);
}

std::string digitsFromJulian(int32_t julian)
{
    if (julian == kEmptyDate) return std::string(8, ' ');
    int y, m, d;
    ymdFromJulian(julian, y, m, d);
    if (y < 0 || y > 9999) return std::string(8, ' ');
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return std::string(buf, 8);
}

Value decodeField(const Field& f, std::string_view b)
{
    switch (f.type) {
    case 'N':
    case 'F':
        return Value::number(parseNumber(b), f.width, f.decimals);
    case 'D':
        return Value::date(julianFromDigits(b));
    case 'L':
        return Value::boolean(!b.empty() && (b[0] == 'T' || b[0] == 't' || b[0] == 'Y' || b[0] == 'y'));
    case 'I':
        return Value::number(double(readLe(b, 4)), 11, 0);
    case 'B': {
        double v;
        std::memcpy(&v, b.data(), 8);
        return Value::number(v, 20, f.decimals);
    }
    case 'Y':
        return Value::number(double(readLe(b, 8)) / 10000.0, 21, 4);
    case 'T':
        return Value::date(int32_t(readLe(b, 4)));
    default:
        return Value::chars(std::string(b));
    }
}

void encodeField(const Field& f, const Value& v, char* out, const std::string& path)
{
    const bool null = v.type == Value::Type::Null;
    switch (f.type) {
    case 'C':
        if (null) {
            std::memset(out, ' ', f.width);
            return;
        }
        if (!v.isChar()) typeError(f, path);
        std::memset(out, ' ', f.width);
        std::memcpy(out, v.str.data(), std::min<size_t>(v.str.size(), f.width));
        return;
    case 'N':
    case 'F':
        if (null) {
            std::memset(out, ' ', f.width);
            return;
        }
        if (!v.isNumber()) typeError(f, path);
        encodeNumber(f, v.num, out, path);
        return;
    case 'D':
        if (!null && !v.isDate()) typeError(f, path);
        std::memcpy(out, digitsFromJulian(null ? kEmptyDate : v.julian).data(), 8);
        return;
    case 'L':
        if (!null && !v.isLogical()) typeError(f, path);
        out[0] = null ? ' ' : (v.logical ? 'T' : 'F');
        return;
    case 'I': {
        if (!null && !v.isNumber()) typeError(f, path);
        const double n = null ? 0 : std::round(v.num);
        if (n < -2147483648.0 || n > 2147483647.0)
            throw Error(Error::Kind::Invalid, path, "skrive felt", "tallet får ikke plass i feltet " + f.name);
        writeLe(out, uint64_t(int64_t(n)), 4);
        return;
    }
    case 'B': {
        if (!null && !v.isNumber()) typeError(f, path);
        const double n = null ? 0 : v.num;
        std::memcpy(out, &n, 8);
        return;
    }
    case 'Y': {
        if (!null && !v.isNumber()) typeError(f, path);
        const double scaled = null ? 0 : std::round(v.num * 10000.0);
        if (!(std::fabs(scaled) < 9.2e18))
            throw Error(Error::Kind::Invalid, path, "skrive felt", "tallet får ikke plass i feltet " + f.name);
        writeLe(out, uint64_t(int64_t(scaled)), 8);
        return;
    }
    case 'T':
        if (!null && !v.isDate()) typeError(f, path);
        writeLe(out, uint64_t(uint32_t(null ? 0 : v.julian)), 4);
        writeLe(out + 4, 0, 4);
        return;
    default:
        throw Error(Error::Kind::Invalid, path, "skrive felt", "feltet " + f.name + " kan ikke skrives slik");
    }
}

bool decodeMemoPointer(std::string_view b, bool binary, uint32_t& block)
{
    block = 0;
    if (binary) {
        if (b.size() < 4) return false;
        block = uint32_t(readLe(b, 4));
        return true;
    }
    uint64_t v = 0;
    bool digits = false, ended = false;
    for (char c : b) {
        if (c == ' ' || c == '\0') {
            ended = digits;
            continue;
        }
        if (c < '0' || c > '9' || ended) return false;
        digits = true;
        v = v * 10 + uint64_t(c - '0');
        if (v > 0xFFFFFFFFu) return false;
    }
    block = uint32_t(v);
    return true;
}

void encodeMemoPointer(uint32_t block, bool binary, char* out, size_t width)
{
    if (binary) {
        writeLe(out, block, 4);
        return;
    }
    std::memset(out, ' ', width);
    if (block == 0) return;
    const std::string digits = std::to_string(block);
    if (digits.size() <= width) std::memcpy(out + width - digits.size(), digits.data(), digits.size());
}

} // namespace xb

