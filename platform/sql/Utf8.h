// Small UTF-8 helpers for the SQL functions, which count and cut characters,
// never bytes. Malformed bytes are taken one by one as Latin-1.
#pragma once

#include <string>
#include <string_view>

namespace zv::sql::utf8 {

std::u32string decode(std::string_view s);
std::string encode(std::u32string_view s);
// Number of characters.
size_t length(std::string_view s);
// Characters [start, start+count) (0-based; clipped to the text).
std::string mid(std::string_view s, size_t start, size_t count = std::string::npos);

char32_t upper(char32_t c);
char32_t lower(char32_t c);

} // namespace zv::sql::utf8
