// Dates of the engine are Julian day numbers; 0 is the empty date.
#pragma once

#include <cstdint>

namespace xb {

constexpr int32_t kEmptyDate = 0;

// Julian day number of a proleptic Gregorian date (2000-01-01 -> 2451545).
constexpr int32_t julianFromYmd(int y, int m, int d)
{
    const int a = (14 - m) / 12;
    const int yy = y + 4800 - a;
    const int mm = m + 12 * a - 3;
    return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

constexpr void ymdFromJulian(int32_t jd, int& y, int& m, int& d)
{
    const int a = jd + 32044;
    const int b = (4 * a + 3) / 146097;
    const int c = a - 146097 * b / 4;
    const int dd = (4 * c + 3) / 1461;
    const int e = c - 1461 * dd / 4;
    const int mm = (5 * e + 2) / 153;
    d = e - (153 * mm + 2) / 5 + 1;
    m = mm + 3 - 12 * (mm / 10);
    y = 100 * b + dd - 4800 + mm / 10;
}

static_assert(julianFromYmd(2000, 1, 1) == 2451545);

} // namespace xb
