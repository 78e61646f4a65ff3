// How a field's value is stored in a record: decoding the bytes of one field
// into a Value and encoding a Value into them. Memo fields are not handled
// here (their bytes are a pointer into the memo file; see MemoFile).
#pragma once

#include "Field.h"
#include "Value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace xb {

// The value of a non-memo field from its stored bytes (exactly f.width bytes).
Value decodeField(const Field& f, std::string_view bytes);

// Writes `v` into `out` (exactly f.width bytes). A Null value blanks the
// field. Throws Error(Type) for a value of the wrong type and Error(Invalid)
// for a number that does not fit the field.
void encodeField(const Field& f, const Value& v, char* out, const std::string& path);

// Memo pointers: a 4-byte block number in Visual FoxPro tables, ten ASCII
// digits in FoxPro 2 tables. Blank, zero or NUL bytes mean no memo. Returns
// false when the bytes are no pointer at all.
bool decodeMemoPointer(std::string_view bytes, bool binary, uint32_t& block);
void encodeMemoPointer(uint32_t block, bool binary, char* out, size_t width);

// "YYYYMMDD" -> Julian day; 0 for blanks or anything that is no valid date.
int32_t julianFromDigits(std::string_view digits);
// Julian day -> "YYYYMMDD"; eight blanks for the empty date.
std::string digitsFromJulian(int32_t julian);

} // namespace xb
