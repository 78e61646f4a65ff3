// xb::Value: a value of the expression language and of a record's field.
// Character values hold bytes in the table's code page, never UTF-8.
#pragma once

#include "Date.h"

#include <cstdint>
#include <string>

namespace xb {

enum class CodePage : uint8_t {
    Cp850,    // OEM translation on: the tables' usual code page
    Win1252,  // OEM translation off
};

struct Value {
    enum class Type : uint8_t { Null, Char, Number, Date, Logical };

    Type type = Type::Null;
    std::string str;         // Char (memo text is Char too)
    double num = 0;          // Number
    int32_t julian = 0;      // Date; kEmptyDate when empty
    bool logical = false;    // Logical
    // For numbers taken from a field: its width and decimals (used by STR()
    // without a length and by key widths). 0 when unknown.
    int width = 0;
    int decimals = 0;

    static Value chars(std::string s) { Value v; v.type = Type::Char; v.str = std::move(s); return v; }
    static Value number(double n, int width = 0, int decimals = 0)
    {
        Value v; v.type = Type::Number; v.num = n; v.width = width; v.decimals = decimals; return v;
    }
    static Value date(int32_t jd) { Value v; v.type = Type::Date; v.julian = jd; return v; }
    static Value boolean(bool b) { Value v; v.type = Type::Logical; v.logical = b; return v; }

    bool isChar() const { return type == Type::Char; }
    bool isNumber() const { return type == Type::Number; }
    bool isDate() const { return type == Type::Date; }
    bool isLogical() const { return type == Type::Logical; }
};

} // namespace xb
