// Text, number and date conversions of the expression language: letter case
// in the table's code page, STR()/VAL() number text, and the date texts of
// DTOS()/DTOC()/CTOD(). Plain functions without state.
#pragma once

#include "Value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace xb::expr {

// Byte maps of the code page: upper and lower case of every byte. Letters
// without a partner in the code page stay as they are.
const uint8_t* upperTable(CodePage cp);
const uint8_t* lowerTable(CodePage cp);

// FoxPro's STR(): `value` rounded half away from zero to `decimals` places
// and right-aligned in `length` characters. When it does not fit, decimals are
// dropped one by one; when even the integer part does not fit the result is
// `length` asterisks. Writes exactly `length` bytes (length >= 1) to `out`.
void formatStr(double value, int length, int decimals, char* out);
std::string formatStr(double value, int length, int decimals);

// `value` rounded half away from zero to `decimals` places (negative decimals
// round to tens, hundreds...), on its shortest decimal form so that 2.675
// rounds to 2.68 as it reads. A double carries about 15 significant digits:
// ROUND() refuses more places than kMaxRoundDecimals, and so does the SQL
// provider's ROUND (it rounds with this function).
constexpr int kMaxRoundDecimals = 15;
double roundHalfAway(double value, int decimals);

// Number text without padding: integers without a point, others with
// `decimals` places (or as many as needed, at most 10, when decimals < 0).
std::string formatPlain(double value, int decimals);

// VAL(): leading blanks, a sign, digits, a point, digits and an exponent; the
// first other character ends the number. Sets `decimals` to the places read.
double parseNumber(std::string_view text, int* decimals = nullptr);

// "yyyymmdd" of a date; eight blanks for the empty date.
void formatDtos(int32_t julian, char* out8);
// "dd.mm.yyyy"; "  .  .    " for the empty date.
void formatDtoc(int32_t julian, char* out10);
// CTOD(): "dd.mm.yyyy", "dd.mm.yy" (and / or - between the parts) or
// "^yyyy-mm-dd"; two-digit years fall in the hundred years from `centuryStart`.
// Anything else is the empty date.
int32_t parseCtod(std::string_view text, int centuryStart);
// A valid calendar date as a Julian day; kEmptyDate when not valid.
int32_t checkedJulian(int y, int m, int d);

// Today's date (local time) as a Julian day.
int32_t systemToday();

} // namespace xb::expr
