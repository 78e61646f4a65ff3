// Collate: the national sort order of code-page-850 text. A table of 256
// byte weights, all different: the Icelandic-Scandinavian letter sequence
// A Á B C D Ð E É ... Z Þ Æ Ö (and the same in lower case) in place of the
// plain ASCII letters, and every other byte after them in code order, so Ø, Å,
// ø and å follow all these letters.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Weight of each byte value (index) in the national sort order.
const std::array<uint8_t, 256>& NationalSortTable();

// Compares two code-page-850 texts byte by byte by their weights; a text that
// is a prefix of the other sorts first. Negative, 0 or positive.
int NationalCompare(std::string_view a, std::string_view b);
