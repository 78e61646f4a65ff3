#include "FieldCopy.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zvcheck {

namespace {

std::string rtrim(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

std::string trim(const std::string& s)
{
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return rtrim(s.substr(b));
}

std::string formatNumber(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string dtos(int32_t julian)
{
    if (julian == xb::kEmptyDate) return {};
    int y = 0, m = 0, d = 0;
    xb::ymdFromJulian(julian, y, m, d);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

// The text of a value, the way a character field would hold it.
std::string textOf(const xb::Value& v)
{
    switch (v.type) {
    case xb::Value::Type::Char: return rtrim(v.str);
    case xb::Value::Type::Number: return formatNumber(v.num, v.decimals);
    case xb::Value::Type::Date: return dtos(v.julian);
    case xb::Value::Type::Logical: return v.logical ? "T" : "F";
    case xb::Value::Type::Null: return {};
    }
    return {};
}

bool isBlank(const xb::Value& v)
{
    switch (v.type) {
    case xb::Value::Type::Null: return true;
    case xb::Value::Type::Char: return trim(v.str).empty();
    case xb::Value::Type::Date: return v.julian == xb::kEmptyDate;
    default: return false;
    }
}

bool toNumber(const xb::Value& from, const xb::Field& to, xb::Value& out, std::string& why)
{
    double n = 0;
    if (from.isNumber()) {
        n = from.num;
    } else if (from.isChar()) {
        const std::string t = trim(from.str);
        char* end = nullptr;
        n = std::strtod(t.c_str(), &end);
        if (end == t.c_str() || *end != '\0') {
            why = "\"" + t + "\" er ikke et tall";
            return false;
        }
    } else {
        why = "verdien er ikke et tall";
        return false;
    }
    const std::string shown = formatNumber(n, to.decimals);
    if (shown.size() > to.width) {
        why = shown + " er for stort for feltet";
        return false;
    }
    if (std::fabs(std::strtod(shown.c_str(), nullptr) - n) > 1e-9 * std::max(1.0, std::fabs(n))) {
        why = formatNumber(n, 10) + " får ikke plass med " + std::to_string(to.decimals) + " desimaler";
        return false;
    }
    out = xb::Value::number(n, to.width, to.decimals);
    return true;
}

bool toDate(const xb::Value& from, xb::Value& out, std::string& why)
{
    if (from.isDate()) {
        out = from;
        return true;
    }
    const std::string t = trim(textOf(from));
    if (t.size() == 8 && std::all_of(t.begin(), t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        const int y = std::stoi(t.substr(0, 4)), m = std::stoi(t.substr(4, 2)), d = std::stoi(t.substr(6, 2));
        const int32_t jd = xb::julianFromYmd(y, m, d);
        int yy = 0, mm = 0, dd = 0;
        xb::ymdFromJulian(jd, yy, mm, dd);
        if (yy == y && mm == m && dd == d) {
            out = xb::Value::date(jd);
            return true;
        }
    }
    why = "\"" + t + "\" er ikke en dato";
    return false;
}

bool toLogical(const xb::Value& from, xb::Value& out, std::string& why)
{
    if (from.isLogical()) {
        out = from;
        return true;
    }
    const std::string t = trim(textOf(from));
    if (t.size() == 1) {
        const char c = char(std::toupper(static_cast<unsigned char>(t[0])));
        if (c == 'T' || c == 'Y' || c == 'J') { out = xb::Value::boolean(true); return true; }
        if (c == 'F' || c == 'N') { out = xb::Value::boolean(false); return true; }
    }
    why = "\"" + t + "\" er ikke en logisk verdi";
    return false;
}

} // namespace

bool convertForField(const xb::Value& from, const xb::Field& to, xb::Value& out, std::string& why)
{
    out = xb::Value();
    if (isBlank(from) && !to.isMemo()) return true;
    switch (to.type) {
    case 'C': {
        const std::string t = textOf(from);
        if (t.size() > to.width) {
            why = "teksten er " + std::to_string(t.size()) + " tegn, feltet har plass til "
                  + std::to_string(to.width);
            return false;
        }
        out = xb::Value::chars(t);
        return true;
    }
    case 'N':
    case 'F': return toNumber(from, to, out, why);
    case 'D': return toDate(from, out, why);
    case 'L': return toLogical(from, out, why);
    case 'M': out = xb::Value::chars(from.isChar() ? from.str : textOf(from)); return true;
    default:
        if (from.isChar() || from.isNumber() || from.isDate() || from.isLogical()) {
            out = from;
            return true;
        }
        why = "ukjent felttype";
        return false;
    }
}

bool sameStored(const xb::Value& written, const xb::Value& readBack, const xb::Field& field)
{
    if (written.type == xb::Value::Type::Null) return isBlank(readBack) || (readBack.isNumber() && readBack.num == 0)
                                                      || (readBack.isLogical() && !readBack.logical);
    switch (written.type) {
    case xb::Value::Type::Char:
        return field.isMemo() ? written.str == readBack.str : rtrim(written.str) == rtrim(readBack.str);
    case xb::Value::Type::Number:
        return readBack.isNumber()
               && std::fabs(readBack.num - written.num) <= 0.5 * std::pow(10.0, -field.decimals);
    case xb::Value::Type::Date: return readBack.isDate() && readBack.julian == written.julian;
    case xb::Value::Type::Logical: return readBack.isLogical() && readBack.logical == written.logical;
    case xb::Value::Type::Null: return true;
    }
    return false;
}

} // namespace zvcheck
