// Code-page conversion between a table's bytes and Unicode (UTF-8).
// CP850 is the tables' usual code page (OEM translation on); Windows-1252 is
// used for tables written without OEM translation. Both are exact for every
// byte: toUtf8 followed by fromUtf8 gives back the same bytes.
#pragma once

#include "Value.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace xb {

// The Unicode code point of byte `b` in `cp`.
char32_t toUnicode(uint8_t b, CodePage cp);
// The byte of code point `c` in `cp`; -1 when the code page has none.
int fromUnicode(char32_t c, CodePage cp);

std::string toUtf8(std::string_view bytes, CodePage cp);
// Characters the code page lacks become `replacement`. Malformed UTF-8 is
// taken byte by byte as Latin-1.
std::string fromUtf8(std::string_view utf8, CodePage cp, char replacement = '?');

// Code-page mark of the DBF header (byte 29) for a code page, and back.
uint8_t codePageMark(CodePage cp);
CodePage codePageFromMark(uint8_t mark);

} // namespace xb
