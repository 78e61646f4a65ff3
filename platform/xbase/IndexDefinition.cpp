#include "IndexDefinition.h"

namespace xb {

namespace {

std::string trimmed(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

[[noreturn]] void bad(std::string_view defs, const std::string& why)
{
    throw Error(Error::Kind::Syntax, {}, "Indeksdefinisjon", why + ": \"" + std::string(defs) + "\"");
}

} // namespace

std::vector<TagDefinition> parseIndexDefinitions(std::string_view defs)
{
    std::vector<std::string> parts;
    std::string part;
    int depth = 0;
    char quote = 0;
    for (char c : defs) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth < 0) bad(defs, "en parentes lukkes uten å være åpnet");
        } else if (c == ',' && depth == 0) {
            parts.push_back(trimmed(part));
            part.clear();
            continue;
        }
        part += c;
    }
    if (depth != 0 || quote) bad(defs, "en parentes eller et anførselstegn lukkes ikke");
    if (!trimmed(part).empty() || !parts.empty()) parts.push_back(trimmed(part));
    if (parts.size() % 2 != 0) bad(defs, "en tag mangler nøkkeluttrykk");
    std::vector<TagDefinition> tags;
    for (size_t i = 0; i < parts.size(); i += 2) {
        TagDefinition t;
        t.name = parts[i];
        t.keyExpression = parts[i + 1];
        static const std::string_view kUnique = "{1}";
        if (t.keyExpression.size() >= kUnique.size() &&
            std::string_view(t.keyExpression).substr(t.keyExpression.size() - kUnique.size()) == kUnique) {
            t.unique = true;
            t.keyExpression = trimmed(std::string_view(t.keyExpression).substr(0, t.keyExpression.size() - kUnique.size()));
        }
        if (t.name.empty() || t.keyExpression.empty()) bad(defs, "en tag mangler navn eller nøkkeluttrykk");
        tags.push_back(std::move(t));
    }
    return tags;
}

} // namespace xb
