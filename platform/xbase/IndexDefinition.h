// The index-definition strings of the table dictionary: pairs of tag name and
// key expression separated by commas ("KODE,KODE,NAVN,UPPER(NAVN)"). A comma
// inside parentheses belongs to the key; a key ending in "{1}" makes the tag
// unique (the mark is not part of the key).
#pragma once

#include "Cursor.h"

#include <string_view>
#include <vector>

namespace xb {

// Throws Error(Kind::Syntax) when a name has no key or the parentheses do not pair.
std::vector<TagDefinition> parseIndexDefinitions(std::string_view defs);

} // namespace xb
