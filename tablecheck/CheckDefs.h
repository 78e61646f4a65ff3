// The two definition strings of the table dictionary, read into lists.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zvcheck {

// One field: name, type letter, width and decimals as the string gives them.
struct FldDef {
    std::string name;
    char type = 'C';
    int width = 0;
    int decimals = 0;
};

// One tag: name, key expression and the unique mark (1 unique, 0 not).
struct IdxDef {
    std::string tag;
    std::string expression;
    int unique = 0;
};

// Items are taken four at a time; a width or decimals item that is no number
// is reported through `complain` (with the item) and read as 0.
std::vector<FldDef> parseFields(std::string_view defs,
                                const std::function<void(const std::string&)>& complain);

// Pairs of tag name and key expression. Commas inside parentheses (at any
// depth) or inside quotes belong to the expression; "{d}" in an expression
// sets the unique mark to the digit d and is removed.
std::vector<IdxDef> parseIndexes(std::string_view defs);

// The name a tag is stored under: upper case, at most 10 characters.
std::string storedTagName(std::string_view tag);

} // namespace zvcheck
